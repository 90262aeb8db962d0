#pragma once
// The one-shot command-line options. Every recognised or unrecognised first
// argument runs to completion and ends the process; the parser returns only
// when there is no argument.

class SWArgvParser {
public:
    SWArgvParser() = delete;

    static void parseArgumentVector(char* argv[], int argc);
};
