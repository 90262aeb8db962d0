// The stubs that stand for the libraries opened at their first use: a first
// call reaches the library with every argument as the caller passed it, and
// a library or a function that is missing stops the program with a clear
// message.
#include "LazyResolver.h"

#include <cairo.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unicode/ucol.h>
#include <zlib.h>

#include <cstring>
#include <string>

namespace {

// Each is the program's first call of that function, so it goes through
// the stub's entry and the resolver.
TEST(LazyStubs, AFirstCallPassesEveryArgumentOn) {
    EXPECT_STREQ(zlibVersion(), ZLIB_VERSION);

    // A pointer and six doubles in the vector registers.
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5);
    EXPECT_EQ(matrix.xx, 1.5);
    EXPECT_EQ(matrix.yx, 2.5);
    EXPECT_EQ(matrix.xy, 3.5);
    EXPECT_EQ(matrix.yy, 4.5);
    EXPECT_EQ(matrix.x0, 5.5);
    EXPECT_EQ(matrix.y0, 6.5);

    // A variable call: integers past the sixth on the stack, a double in a
    // vector register.
    gchar* text = g_strdup_printf("%d %d %d %d %d %d %d %s %.2f", 1, 2, 3, 4, 5, 6, 7, "eight", 9.25);
    EXPECT_STREQ(text, "1 2 3 4 5 6 7 eight 9.25");
    g_free(text);
}

// The libraries a start does not need (SQLite, ICU's collation) go through
// stubs as well; the collator is opened in one and used in the other's
// functions, pointers and lengths passed on.
TEST(LazyStubs, TheSupportLibrariesAnswerThroughTheirStubs) {
    EXPECT_STREQ(sqlite3_libversion(), SQLITE_VERSION);

    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open("en", &status);
    ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    const UChar apple[] = u"apple", Banana[] = u"Banana";
    EXPECT_EQ(ucol_strcoll(collator, apple, -1, Banana, -1), UCOL_LESS);
    EXPECT_EQ(ucol_strcoll(collator, Banana, 6, apple, 5), UCOL_GREATER);
    ucol_close(collator);
}

TEST(LazyStubs, ResolvingWritesTheFunctionIntoItsSlot) {
    static const char names[] = "crc32\0adler32";
    static const std::uint32_t offsets[] = {0, 6};
    void* slots[] = {nullptr, nullptr};
    SWLazyLibrary library{"libz.so.1", names, offsets, slots, 2, nullptr};
    void* function = sw_lazy_resolve(&library, 1);
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(slots[1], function);
    EXPECT_EQ(slots[0], nullptr);
    EXPECT_NE(library.handle, nullptr);
    using Adler = unsigned long (*)(unsigned long, const unsigned char*, unsigned);
    const unsigned char data[] = "Wikipedia";
    EXPECT_EQ(reinterpret_cast<Adler>(function)(1, data, 9), 0x11E60398u);
}

TEST(LazyStubs, AMissingLibraryOrFunctionStopsTheProgram) {
    struct Case {
        const char* soname;
        const char* name;
        const char* failure;
        const char* message;
    };
    const Case cases[] = {
        {"libsw-absent-drawing.so.0", "absent_draw", "The screen cannot be drawn",
         "The screen cannot be drawn: the library libsw-absent-drawing\\.so\\.0 cannot be loaded \\(.*libsw-absent-drawing"},
        {"libz.so.1", "sw_absent_function", "The screen cannot be drawn",
         "The screen cannot be drawn: the library libz\\.so\\.1 has no function sw_absent_function \\(.+\\)"},
        {"libsw-absent-database.so.0", "absent_query", "Sweepora cannot go on",
         "Sweepora cannot go on: the library libsw-absent-database\\.so\\.0 cannot be loaded \\(.*libsw-absent-database"},
        {"libz.so.1", "sw_absent_function", nullptr,
         "The program cannot go on: the library libz\\.so\\.1 has no function sw_absent_function"},
    };
    for (const Case& c : cases) {
        const std::uint32_t offsets[] = {0};
        void* slots[] = {nullptr};
        SWLazyLibrary library{c.soname, c.name, offsets, slots, 1, nullptr, c.failure};
        EXPECT_DEATH(sw_lazy_resolve(&library, 0), c.message) << c.soname;
    }
}

}  // namespace
