// The picker field of settings rows: its parts, choosing a value, the
// picker coming up with the window held still, confirming (the handler runs
// once, 0.2 s after) and cancelling (the stored value comes back).
#include "View/SWPickerField.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../Platform/UIKit/UIKitTestSupport.h"
#include "DisplayHost/SWScreenRenderer.h"
#include "Foundation/NSException.h"
#include "UIKit/UIResponder.h"

namespace {

using SWTest::screenPixel;

class SWPickerFieldTest : public ::testing::Test, public SWTest::UIKitTest {
protected:
    SWPickerFieldTest() { window->makeKeyAndVisible(); }
    ~SWPickerFieldTest() override {
        if (auto responder = UIResponder::currentFirstResponder()) responder->resignFirstResponder();
        advance(1);
    }
    std::shared_ptr<SWPickerField> makeField(const std::string& selected = "week") {
        auto field = std::make_shared<SWPickerField>(
            std::vector<std::string>{"day", "week", "month"}, std::vector<std::string>{"Daily", "Weekly", "Monthly"},
            selected, [this](const std::string& value) { chosen.push_back(value); });
        window->addSubview(field);
        return field;
    }

    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>();
    std::vector<std::string> chosen;
};

TEST_F(SWPickerFieldTest, ShowsTheSelectedValuesLabel) {
    auto field = makeField();
    EXPECT_EQ(field->values(), (std::vector<std::string>{"day", "week", "month"}));
    EXPECT_EQ(field->labels(), (std::vector<std::string>{"Daily", "Weekly", "Monthly"}));
    EXPECT_EQ(field->selectedIndex(), 1u);
    EXPECT_EQ(field->selectedValue(), "week");
    EXPECT_EQ(field->label()->text(), "Weekly");
    EXPECT_EQ(field->label()->backgroundColor(), UIColor::clearColor());
    EXPECT_EQ(field->picker()->selectedRowInComponent(0), 1);
    EXPECT_EQ(field->frame().size, field->label()->sizeThatFits(CGSizeZero)) << "the field is the label's size";
    field->layoutIfNeeded();
    EXPECT_EQ(field->label()->frame(), field->bounds());
    EXPECT_EQ(field->label()->textAlignment(), NSTextAlignmentCenter);

    field->setSelectedValue("month");
    EXPECT_EQ(field->selectedIndex(), 2u);
    EXPECT_EQ(field->label()->text(), "Monthly");
    EXPECT_EQ(field->picker()->selectedRowInComponent(0), 2);
    EXPECT_EQ(field->frame().size, field->label()->sizeThatFits(CGSizeZero));
    EXPECT_TRUE(chosen.empty()) << "selecting is not choosing";

    field->setTextColor(UIColor(1, 0, 0, 1));
    EXPECT_EQ(field->label()->textColor(), UIColor(1, 0, 0, 1));
    EXPECT_EQ(field->textColor(), UIColor(1, 0, 0, 1));
}

TEST_F(SWPickerFieldTest, PickerToolbarAndHiddenField) {
    auto field = makeField();
    UIPickerView& picker = *field->picker();
    EXPECT_EQ(picker.numberOfComponents(), 1);
    EXPECT_EQ(picker.numberOfRowsInComponent(0), 3);
    EXPECT_EQ(field->titleForRow(picker, 0, 0), "Daily");
    EXPECT_EQ(field->titleForRow(picker, 2, 0), "Monthly");
    EXPECT_TRUE(field->textField()->isHidden());
    EXPECT_EQ(field->textField()->inputView().get(), &picker);
    EXPECT_EQ(field->textField()->inputAccessoryView().get(), field->toolBar());
    EXPECT_GT(field->toolBar()->frame().size.height, 0) << "sized to fit";
    const auto& items = field->toolBar()->items();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].get(), field->confirmButton());
    EXPECT_EQ(items[1]->systemItem(), UIBarButtonSystemItemFlexibleSpace);
    EXPECT_EQ(items[2].get(), field->cancelButton());
    EXPECT_EQ(field->confirmButton()->style(), UIBarButtonItemStyleDone);
    EXPECT_EQ(field->cancelButton()->style(), UIBarButtonItemStylePlain);
    field->setConfirmButtonTitle("Use");
    field->setCancelButtonTitle("Keep");
    EXPECT_EQ(field->confirmButtonTitle(), "Use");
    EXPECT_EQ(field->cancelButtonTitle(), "Keep");
}

TEST_F(SWPickerFieldTest, ValuesAreTheirOwnLabels) {
    SWPickerField field({"1", "5", "10"}, "5", nullptr);
    EXPECT_EQ(field.labels(), field.values());
    EXPECT_EQ(field.label()->text(), "5");
    // Confirming without a handler chooses quietly.
    field.picker()->selectRow(2, 0, false);
    field.confirm();
    advance(1);
    EXPECT_EQ(field.selectedValue(), "10");
}

TEST_F(SWPickerFieldTest, ProgrammingErrorsRaise) {
    EXPECT_THROW(SWPickerField({"day", "week"}, "year", nullptr), NSException);
    EXPECT_THROW(SWPickerField({"day", "week"}, {"Daily"}, "day", nullptr), NSException);
    auto field = makeField();
    EXPECT_THROW(field->setSelectedValue("year"), NSException);
    EXPECT_EQ(field->selectedValue(), "week") << "nothing changed";
}

TEST_F(SWPickerFieldTest, TheWindowIgnoresTouchesWhileThePickerIsUp) {
    auto field = makeField();
    EXPECT_TRUE(window->isUserInteractionEnabled());
    field->becomeFirstResponder();
    advance(0.5);
    EXPECT_FALSE(window->isUserInteractionEnabled());
    EXPECT_TRUE(field->textField()->isFirstResponder());
    field->resignFirstResponder();
    advance(0.5);
    EXPECT_TRUE(window->isUserInteractionEnabled());
    EXPECT_FALSE(field->textField()->isFirstResponder());
}

TEST_F(SWPickerFieldTest, ThePickerLiesOnTheKeyboardsGround) {
    window->setBackgroundColor(UIColor::blackColor());
    auto field = makeField();
    field->becomeFirstResponder();
    advance(0.5);
    // The picker draws no ground of its own; the keyboard's shows through,
    // and the screen above it is the window's.
    EXPECT_EQ(screenPixel(5, 660), (SWTest::RGBA{209, 213, 219, 255}));
    EXPECT_EQ(screenPixel(5, 300), (SWTest::RGBA{0, 0, 0, 255}));
}

TEST_F(SWPickerFieldTest, ConfirmingRunsTheHandlerOnceShortlyAfter) {
    auto field = makeField();
    field->becomeFirstResponder();
    advance(0.5);
    field->picker()->selectRow(2, 0, false);
    field->confirmButton()->performAction();
    EXPECT_EQ(field->selectedValue(), "month");
    EXPECT_EQ(field->label()->text(), "Monthly");
    EXPECT_FALSE(field->textField()->isFirstResponder());
    EXPECT_TRUE(window->isUserInteractionEnabled());
    advance(0.1);
    EXPECT_TRUE(chosen.empty()) << "not before 0.2 s";
    advance(0.15);
    EXPECT_EQ(chosen, std::vector<std::string>{"month"});
    advance(2);
    EXPECT_EQ(chosen.size(), 1u);
}

TEST_F(SWPickerFieldTest, CancellingPutsThePickerBackAndChoosesNothing) {
    auto field = makeField();
    field->becomeFirstResponder();
    advance(0.5);
    field->picker()->selectRow(0, 0, false);
    field->cancelButton()->performAction();
    EXPECT_EQ(field->picker()->selectedRowInComponent(0), 1);
    EXPECT_EQ(field->selectedValue(), "week");
    EXPECT_EQ(field->label()->text(), "Weekly");
    EXPECT_TRUE(window->isUserInteractionEnabled());
    advance(2);
    EXPECT_TRUE(chosen.empty());
}

}  // namespace
