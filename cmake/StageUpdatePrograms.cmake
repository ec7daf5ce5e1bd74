# Lays out the Update/ folder of the program folder from the list install_data writes (one
# line per program of the firmware launch table: "tovelin" or "package", a tab, its path below
# the program folder), twice:
#   STAGE/Update/...         links to the built programs, for the build tree;
#   INSTALL_TREE/Update/...  relative links to the installed programs, which the install rules
#                            copy below the installed program folder as they are.
# Arguments (-D): LIST, STAGE, INSTALL_TREE, TOVELIN, PACKAGE (built files), PROGRAM_DIR,
# INSTALLED_TOVELIN, INSTALLED_PACKAGE (below the prefix).

file(STRINGS ${LIST} lines)
file(REMOVE_RECURSE ${STAGE}/Update ${INSTALL_TREE}/Update)
file(MAKE_DIRECTORY ${STAGE}/Update ${INSTALL_TREE}/Update)
foreach(line IN LISTS lines)
    if(NOT line MATCHES "^(tovelin|package)\t(Update/[A-Za-z0-9_./-]+)$")
        message(FATAL_ERROR "${LIST}: unexpected line \"${line}\"")
    endif()
    set(kind ${CMAKE_MATCH_1})
    set(path ${CMAKE_MATCH_2})
    if(path MATCHES "(^|/)\\.\\.(/|$)")
        message(FATAL_ERROR "${LIST}: ${path} leaves the Update folder")
    endif()
    if(kind STREQUAL "tovelin")
        set(built ${TOVELIN})
        set(installed ${INSTALLED_TOVELIN})
    else()
        set(built ${PACKAGE})
        set(installed ${INSTALLED_PACKAGE})
    endif()
    get_filename_component(folder ${path} DIRECTORY)
    file(MAKE_DIRECTORY ${STAGE}/${folder} ${INSTALL_TREE}/${folder})
    file(CREATE_LINK ${built} ${STAGE}/${path} SYMBOLIC)
    file(RELATIVE_PATH relative /prefix/${PROGRAM_DIR}/${folder} /prefix/${installed})
    file(CREATE_LINK ${relative} ${INSTALL_TREE}/${path} SYMBOLIC)
endforeach()
