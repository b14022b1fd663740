# The desktop's D-Bus services: logind's sleep lock and the notification service.
if(NOT BW_CORE_ONLY)
  set_source_files_properties(
    ${CMAKE_CURRENT_LIST_DIR}/dbus/org.freedesktop.Notifications.xml
    PROPERTIES CLASSNAME OrgFreedesktopNotificationsInterface NO_NAMESPACE ON)
  set_source_files_properties(
    ${CMAKE_CURRENT_LIST_DIR}/dbus/org.freedesktop.login1.Manager.xml
    PROPERTIES CLASSNAME OrgFreedesktopLogin1ManagerInterface NO_NAMESPACE ON)
  set(bw_dbus_proxies)
  qt_add_dbus_interface(bw_dbus_proxies ${CMAKE_CURRENT_LIST_DIR}/dbus/org.freedesktop.Notifications.xml
                        notifications_interface)
  qt_add_dbus_interface(bw_dbus_proxies ${CMAKE_CURRENT_LIST_DIR}/dbus/org.freedesktop.login1.Manager.xml
                        login1_interface)
  target_sources(bwengine PRIVATE ${bw_dbus_proxies})
  bw_sources(ENGINE SleepInhibitor.h SleepInhibitor.cpp DesktopNotifier.h DesktopNotifier.cpp)
  target_include_directories(bwengine PRIVATE ${CMAKE_CURRENT_BINARY_DIR})
  target_link_libraries(bwengine PUBLIC Qt6::DBus)
endif()
