sw_add_test(SWTableViewDataSourceTests Source/View/SWTableViewDataSourceTests.cpp)
sw_add_test(SWColorSchemeTests Source/View/SWColorSchemeTests.cpp)
# The searchable text view, in a window on the manual clock.
sw_add_test(SWTextViewTests Source/View/SWTextViewTests.cpp)
