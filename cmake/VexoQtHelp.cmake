# vexo_add_help_collection(<qch> <qhp> PAGES <pages...> COMMENT <text>)
# Builds the Qt help collection <qch> (a file in the current binary folder) from the help project
# <qhp> and its pages with Qt's help generator (qhelpgenerator-qt5), for a plug-in's resources.
function(vexo_add_help_collection qch qhp)
  cmake_parse_arguments(ARG "" "COMMENT" "PAGES" ${ARGN})
  if(NOT VEXO_QHELPGENERATOR)
    get_target_property(_qmake Qt5::qmake IMPORTED_LOCATION)
    get_filename_component(_qt_bin ${_qmake} DIRECTORY)
    find_program(VEXO_QHELPGENERATOR qhelpgenerator HINTS ${_qt_bin} NO_DEFAULT_PATH)
    if(NOT VEXO_QHELPGENERATOR)
      message(FATAL_ERROR "Qt's help generator was not found in ${_qt_bin}: run scripts/install-deps.sh (qhelpgenerator-qt5)")
    endif()
  endif()
  add_custom_command(OUTPUT ${qch}
    COMMAND ${VEXO_QHELPGENERATOR} ${qhp} -o ${qch}
    DEPENDS ${qhp} ${ARG_PAGES}
    COMMENT "${ARG_COMMENT}"
    VERBATIM)
endfunction()
