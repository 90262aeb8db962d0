add_library(fake_jailbreak SHARED support/jailbreak/fake_jailbreak.c)
add_library(fake_jailbreak_no_symbol SHARED support/jailbreak/no_symbol.c)

sw_add_test(EntryPointHostTests Source/App/EntryPointHostTests.cpp)
add_dependencies(EntryPointHostTests iOS8_Sweepora iOS6_Sweepora iOS4_Sweepora fake_jailbreak fake_jailbreak_no_symbol)
target_compile_definitions(EntryPointHostTests PRIVATE
  SW_BUNDLE_DIR="${SW_BUNDLE_DIR}"
  SW_FAKE_JAILBREAK="$<TARGET_FILE:fake_jailbreak>"
  SW_FAKE_JAILBREAK_NO_SYMBOL="$<TARGET_FILE:fake_jailbreak_no_symbol>")

foreach(ios 5.1 7.1 13.0)
  string(REPLACE "." "_" suffix ${ios})
  sw_add_device_test(EntryPointDeviceTests_${suffix} IOS ${ios} APP
    COPY "$<TARGET_FILE:fake_jailbreak>" /usr/lib/libjailbreak.dylib
    DEPENDS fake_jailbreak
    SOURCES Source/App/EntryPointDeviceTests.cpp)
endforeach()

# The application delegate in this process, on a system with the
# preferences daemon's restart and on one without.
foreach(ios 7.1 13.0)
  string(REPLACE "." "_" suffix ${ios})
  sw_add_device_test(AppDelegateDeviceTests_${suffix} IOS ${ios} APP SOURCES Source/App/AppDelegateDeviceTests.cpp)
endforeach()

# The executable without arguments, headless, inside a populated device.
sw_add_device_test(ApplicationRunDeviceTests APP DEVICE_OPTIONS --populate SOURCES Source/App/ApplicationRunDeviceTests.cpp)

# The executable in a window under an X server of the test's own (Xvfb),
# clicked with xdotool.
sw_add_test(WindowRunTests Source/App/WindowRunTests.cpp)
add_dependencies(WindowRunTests make-device iOS8_Sweepora iOS6_Sweepora sw_resources)
target_compile_definitions(WindowRunTests PRIVATE
  SW_MAKE_DEVICE="$<TARGET_FILE:make-device>" SW_BUNDLE_DIR="${SW_BUNDLE_DIR}")

# The older builds headless and scripted on populated devices of their
# systems: iOS6_Sweepora on iOS 6.1, iOS4_Sweepora on iOS 5.1 (with memory
# warnings).
foreach(ios 6.1 5.1)
  string(REPLACE "." "_" suffix ${ios})
  sw_add_device_test(OlderBuildsRunDeviceTests_${suffix} IOS ${ios} APP DEVICE_OPTIONS --populate
    SOURCES Source/App/OlderBuildsRunDeviceTests.cpp)
endforeach()

# The cleanup run's screen and the alerts, headless and scripted on
# populated devices of each generation (the iOS 8 build on 13.0, the iOS 6
# build on 7.1 and 6.1).
foreach(ios 13.0 7.1 6.1)
  string(REPLACE "." "_" suffix ${ios})
  sw_add_device_test(CleanupScreenRunDeviceTests_${suffix} IOS ${ios} APP DEVICE_OPTIONS --populate
    SOURCES Source/App/CleanupScreenRunDeviceTests.cpp)
endforeach()

# The composition root's whole graph of screens, in this process inside a device.
sw_add_device_test(SWBuilderGraphDeviceTests APP SOURCES Source/App/SWBuilderGraphDeviceTests.cpp)

# The intent handler and the flow controller in this process, over the
# builder, with the bundle's string tables and a French one of the test's.
sw_add_device_test(IntentHandlerDeviceTests
  COPY ${CMAKE_SOURCE_DIR}/Resources/English.strings /Applications/Sweepora.app/English.strings
       ${CMAKE_SOURCE_DIR}/Resources/Info.plist /Applications/Sweepora.app/Info.plist
       ${CMAKE_CURRENT_SOURCE_DIR}/Source/App/fixtures/French.strings /Applications/Sweepora.app/French.strings
  SOURCES Source/App/IntentHandlerDeviceTests.cpp)
# Requests from outside in the running application, in a device the test
# populates (StepTestSupport.h).
sw_add_device_test(IntentRunDeviceTests APP SOURCES Source/App/IntentRunDeviceTests.cpp)
target_link_libraries(IntentRunDeviceTests PRIVATE sw_steps_test_support)
# The launch checks in the running application against a local HTTPS
# server for the maker's host.
sw_add_device_test(LaunchChecksRunDeviceTests APP SOURCES Source/App/LaunchChecksRunDeviceTests.cpp)

# Turning the device in the running application: with each modal screen up
# (iOS 13 and 6.1), and the status bar's place below iOS 8 (7.1, 6.1, 5.1,
# and upside down on a tablet).
foreach(ios 13.0 7.1 6.1 5.1)
  string(REPLACE "." "_" suffix ${ios})
  sw_add_device_test(RotationRunDeviceTests_${suffix} IOS ${ios} APP SOURCES Source/App/RotationRunDeviceTests.cpp)
endforeach()
sw_add_device_test(RotationRunDeviceTests_6_1_iPad IOS 6.1 MODEL iPad3,1 APP SOURCES Source/App/RotationRunDeviceTests.cpp)
