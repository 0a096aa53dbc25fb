# Precompiled headers (SUITE_PCH). Parsing Qt's and GoogleTest's headers is about half of what compiling
# a file of ours costs, so the headers that nearly every file includes are parsed once per tree, not once
# per file: three small targets each precompile one set, and every target of the project reuses the
# largest set it can compile with (GoogleTest for the tests, Qt's widgets for what links them, Qt's core
# and the standard library for the rest). Reuse needs g++: clang refuses a header precompiled with other
# definitions, so with clang each target would pay for a header of its own and SUITE_PCH stays off.
# g++ checks that a reused header is valid (-Winvalid-pch, an error under -Werror), so a target whose
# options no longer fit its set stops the build instead of compiling slowly.

set(SUITE_PCH_CORE_HEADERS
  <QtCore/QByteArray> <QtCore/QDateTime> <QtCore/QDir> <QtCore/QFile> <QtCore/QFileInfo> <QtCore/QList>
  <QtCore/QLocale> <QtCore/QObject> <QtCore/QString> <QtCore/QStringList> <QtCore/QTimer> <QtCore/QVariant>
  <algorithm> <array> <atomic> <chrono> <cstdint> <functional> <memory> <mutex> <optional> <span> <string>
  <thread> <vector>)
set(SUITE_PCH_WIDGETS_HEADERS ${SUITE_PCH_CORE_HEADERS}
  <QtGui/QPainter> <QtWidgets/QApplication> <QtWidgets/QCheckBox> <QtWidgets/QComboBox> <QtWidgets/QDialog>
  <QtWidgets/QGridLayout> <QtWidgets/QHBoxLayout> <QtWidgets/QHeaderView> <QtWidgets/QLabel>
  <QtWidgets/QLineEdit> <QtWidgets/QMessageBox> <QtWidgets/QPushButton> <QtWidgets/QTreeWidget>
  <QtWidgets/QVBoxLayout> <QtWidgets/QWidget>)
set(SUITE_PCH_TEST_HEADERS ${SUITE_PCH_WIDGETS_HEADERS} <QtCore/QTemporaryDir> <gtest/gtest.h>)

# What each holder links for its headers' folders.
set(SUITE_PCH_CORE_LINKS Qt6::Core)
set(SUITE_PCH_WIDGETS_LINKS Qt6::Widgets)
set(SUITE_PCH_TEST_LINKS Qt6::Widgets GTest::gtest)

# The three holders of the precompiled sets, made on first use.
function(suite_pch_holder tier)
  set(holder suite_pch_${tier})
  if(TARGET ${holder})
    return()
  endif()
  set(source ${CMAKE_BINARY_DIR}/suite_pch/${tier}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// Holds the precompiled headers that the project's targets reuse.\n")
  add_library(${holder} STATIC ${source})
  set_target_properties(${holder} PROPERTIES AUTOMOC OFF)
  target_compile_options(${holder} PRIVATE -Wall -Wextra -Werror)
  string(TOUPPER ${tier} upper)
  target_precompile_headers(${holder} PRIVATE ${SUITE_PCH_${upper}_HEADERS})
  target_link_libraries(${holder} PRIVATE ${SUITE_PCH_${upper}_LINKS})
endfunction()

# Every library that target links, itself or through the project's libraries.
function(suite_linked_libraries target result)
  set(pending ${target})
  set(seen "")
  while(pending)
    list(POP_FRONT pending current)
    if(current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    if(NOT TARGET ${current})
      continue()
    endif()
    get_target_property(imported ${current} IMPORTED)
    if(imported)
      continue()
    endif()
    get_target_property(direct ${current} LINK_LIBRARIES)
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    foreach(item IN LISTS direct interface)
      # A static library lists its private links as $<LINK_ONLY:name>.
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
      if(item AND NOT item MATCHES "NOTFOUND$")
        list(APPEND pending ${item})
      endif()
    endforeach()
  endwhile()
  set(${result} ${seen} PARENT_SCOPE)
endfunction()

# Called once every folder is read, when each target's links are known.
function(suite_reuse_pch target)
  suite_linked_libraries(${target} linked)
  if("GTest::gtest" IN_LIST linked AND "Qt6::Widgets" IN_LIST linked)
    set(tier test)
  elseif("Qt6::Widgets" IN_LIST linked)
    set(tier widgets)
  elseif("Qt6::Core" IN_LIST linked)
    set(tier core)
  else()
    return()
  endif()
  suite_pch_holder(${tier})
  target_precompile_headers(${target} REUSE_FROM suite_pch_${tier})
endfunction()

function(suite_precompile target)
  if(SUITE_PCH)
    # A deferred call reads its arguments when it runs: the target's name is written into it now.
    cmake_language(EVAL CODE
      "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL suite_reuse_pch [[${target}]])")
  endif()
endfunction()
