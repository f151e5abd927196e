# The application bundle, assembled in the build tree: a relocatable "Stelvane.app" folder with
# the two programs in bin/, what they load in lib/ (found through an $ORIGIN-relative run path),
# resources in share/ and the information file in Contents/.
set(STELVANE_BUNDLE_DIR ${PROJECT_BINARY_DIR}/Stelvane.app)

set_target_properties(stelvane stelvane-widget PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${STELVANE_BUNDLE_DIR}/bin
  BUILD_RPATH "\$ORIGIN/../lib"
  INSTALL_RPATH "\$ORIGIN/../lib")

file(MAKE_DIRECTORY ${STELVANE_BUNDLE_DIR}/lib)
configure_file(cmake/bundle/Info.plist.in ${STELVANE_BUNDLE_DIR}/Contents/Info.plist @ONLY
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
configure_file(cmake/bundle/global.orrowin.stelvane.mac.desktop
  ${STELVANE_BUNDLE_DIR}/share/applications/global.orrowin.stelvane.mac.desktop COPYONLY
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# The demo recording and the calibration of its level start, for --demo.
foreach(name demo-motion.txt demo-calibration.json)
  configure_file(${STELVANE_DATA_DIR}/${name} ${STELVANE_BUNDLE_DIR}/share/stelvane/${name} COPYONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()
