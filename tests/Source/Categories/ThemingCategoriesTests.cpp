/*
 * Checks that the theming setters for labels, text views and text fields set each view's own
 * colour properties, and that each theme getter reads back the colour set. The text field gets its
 * placeholder text first, and the test asserts it then has a placeholder label, on which the
 * placeholder colour is checked.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Categories/UILabel+SWTheming.h"
#include "Categories/UITextField+SWTheming.h"
#include "Categories/UITextView+SWTheming.h"

namespace {

// Two distinct colours, so a setter feeding the wrong property shows up in the text view and text
// field checks.
const UIColor themeColor(0.2, 0.3, 0.4, 1);
const UIColor otherColor(0.9, 0.1, 0.1, 1);

TEST(ThemingCategoriesTests, ThemePropertiesReachTheViews) {
    auto label = std::make_shared<UILabel>();
    UILabelSWTheming::setThemeTextColor(*label, themeColor);
    EXPECT_EQ(label->textColor(), themeColor);
    EXPECT_EQ(UILabelSWTheming::themeTextColor(*label), themeColor);

    auto textView = std::make_shared<UITextView>();
    UITextViewSWTheming::setThemeBackgroundColor(*textView, themeColor);
    UITextViewSWTheming::setThemeTextColor(*textView, otherColor);
    EXPECT_EQ(textView->backgroundColor(), themeColor);
    EXPECT_EQ(textView->textColor(), otherColor);
    EXPECT_EQ(UITextViewSWTheming::themeBackgroundColor(*textView), themeColor);
    EXPECT_EQ(UITextViewSWTheming::themeTextColor(*textView), otherColor);

    auto field = std::make_shared<UITextField>();
    field->setPlaceholder("Search");
    UITextFieldSWTheming::setThemeTextColor(*field, themeColor);
    UITextFieldSWTheming::setThemePlaceholderColor(*field, otherColor);
    EXPECT_EQ(field->textColor(), themeColor);
    ASSERT_NE(field->placeholderLabel(), nullptr);
    EXPECT_EQ(field->placeholderLabel()->textColor(), otherColor);
    EXPECT_EQ(UITextFieldSWTheming::themeTextColor(*field), themeColor);
    EXPECT_EQ(UITextFieldSWTheming::themePlaceholderColor(*field), otherColor);
}

}  // namespace
