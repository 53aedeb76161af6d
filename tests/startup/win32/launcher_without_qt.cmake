# Runs the Windows launcher where no GUI module (and no Qt) lies beside it:
# it must say that Qt is missing, wait for Enter (the input is empty) and end
# with status 0. Run with -DLAUNCHER=<sorvane.exe> -DWORK_DIR=<scratch folder>
# [-DEMULATOR=<wine>].
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
file(COPY "${LAUNCHER}" DESTINATION "${WORK_DIR}")
get_filename_component(_exe "${LAUNCHER}" NAME)
set(LAUNCHER "${WORK_DIR}/${_exe}")
if(CMAKE_HOST_WIN32)
    set(_null NUL)
else()
    set(_null /dev/null)
endif()
execute_process(COMMAND ${EMULATOR} ${LAUNCHER}
    INPUT_FILE ${_null}
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err
    RESULT_VARIABLE rc
    TIMEOUT 120)
message("${out}")
set(_rule "============================================================")
set(_expected
    "${_rule}\n        Sorvane - NIMBRA工作室\n${_rule}\n"
    "❌ Qt5 未安装 - 这是必需依赖\n"
    "\n❌ 缺少必要的依赖: Qt5\n请手动安装依赖:\n"
    "\n按Enter键退出...")
set(_failed FALSE)
if(NOT rc STREQUAL "0")
    message(SEND_ERROR "exit status ${rc}, expected 0")
endif()
foreach(_text IN LISTS _expected)
    string(FIND "${out}" "${_text}" _at)
    if(_at EQUAL -1)
        message(SEND_ERROR "missing from the output: ${_text}")
    endif()
endforeach()
if(NOT out MATCHES "按Enter键退出\\.\\.\\.$")
    message(SEND_ERROR "the Enter prompt is not the last thing printed")
endif()
string(FIND "${err}" "sorvane_gui.dll" _at)
if(_at EQUAL -1)
    message(SEND_ERROR "the loader's message does not name sorvane_gui.dll: ${err}")
endif()
