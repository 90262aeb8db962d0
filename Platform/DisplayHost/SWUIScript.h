#pragma once
// The headless application's script: one step a line, read whole before the
// application launches, so that a line that cannot be read stops the run
// before anything happens. The file is whoever's wrote it: it is read within
// kSWUIScriptMaximumBytes, as a regular file opened without blocking, and
// every line is checked here (no control characters, known steps, their
// arguments in range). A screenshot's name becomes a file name: "/" and
// ".." are refused.
//
// A text argument is the rest of the line, or a text in double quotes (\"
// and \\ inside; \n is a line break) when more follows or blanks matter.
// "~TEXT" matches any view whose text contains TEXT instead of one whose
// whole text is TEXT; "@KEY" stands for the English text of localization
// key KEY (an unknown key is a line that cannot be read). "#" at the start
// of a word starts a comment.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

inline constexpr size_t kSWUIScriptMaximumBytes = 256 * 1024;
inline constexpr size_t kSWUIScriptMaximumLineBytes = 4096;
// The longest a wait may be asked for, in seconds.
inline constexpr double kSWUIScriptMaximumWait = 3600;
inline constexpr double kSWUIScriptDefaultWaitFor = 30;

struct SWUIScriptText {
    std::string text;
    bool contains = false;  // "~": part of a view's text
    bool matches(const std::string& viewText) const;
};

struct SWUIScriptStep {
    enum class Kind {
        Screenshot, TapTab, Tap, TapRow, Alert, Type, SwipeDelete, Rotate,
        Wait, WaitFor, Expect, ExpectNot, Home, OpenURL, Shortcut, MoveRow, TapAccessory, Scroll, TapLastRow, Pick,
        MemoryWarning,  // as the system sends it when memory runs low
        SwipeBack,      // a drag from the left edge: back one screen
    };
    Kind kind;
    size_t line = 0;         // 1-based
    std::string source;      // the line as written
    SWUIScriptText text;     // the text argument of the steps that take one
    SWUIScriptText target;   // move-row: the row the first is moved onto
    std::string name;        // screenshot name, URL, shortcut type
    std::optional<std::string> sourceApplication;
    size_t index = 0;        // tap-tab
    double seconds = 0;      // wait, wait-for
    double distance = 0;     // scroll: points, positive down
};

struct SWUIScriptError {
    size_t line = 0;
    std::string source;
    std::string reason;
};

// The English text of a localization key; nullopt when there is none.
using SWUIScriptLocalizer = std::function<std::optional<std::string>(const std::string& key)>;

struct SWUIScriptParseResult {
    std::vector<SWUIScriptStep> steps;
    std::optional<SWUIScriptError> error;
};

SWUIScriptParseResult SWUIScriptParse(const std::string& text, const SWUIScriptLocalizer& localizer);

// The script file at the path, read as above; nullopt with the reason when
// it cannot be.
std::optional<std::string> SWUIScriptRead(const std::string& path, std::string& reason);
