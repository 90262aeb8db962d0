# The terminal menus and their line input, in this process inside a device
# with the bundle and the default applications.
sw_add_device_test(TerminalMenuTests APP DEVICE_OPTIONS --apps default
  SOURCES Source/App/TerminalMenuTests.cpp)

# "-cli" in a pseudo-terminal inside a populated device, "-printsettings" and
# the usage text.
sw_add_device_test(CLICommandTests APP SOURCES Source/App/CLICommandTests.cpp)
target_link_libraries(CLICommandTests PRIVATE sw_steps_test_support util)

# The composition root, in a process of its own inside a device.
sw_add_device_test(BuilderTests APP DEVICE_OPTIONS --apps default --daemons SOURCES Source/App/BuilderTests.cpp)

# "-restore-togglable-items" inside a device with tweaks and launch daemons.
sw_add_device_test(RestoreCommandTests APP DEVICE_OPTIONS --tweaks --daemons
  SOURCES Source/App/RestoreCommandTests.cpp)
