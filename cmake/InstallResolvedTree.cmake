# Installs every file below SOURCE (a staged folder) into DESTINATION (below the prefix) with
# the same relative path, following symbolic links: a staged file may be a link into the build
# tree, and the installed tree must hold the file itself.
# Set before including (install(CODE)): ONDREL_RESOLVE_SOURCE, ONDREL_RESOLVE_DESTINATION.

file(GLOB_RECURSE files LIST_DIRECTORIES false FOLLOW_SYMLINKS RELATIVE ${ONDREL_RESOLVE_SOURCE}
     ${ONDREL_RESOLVE_SOURCE}/*)
file(MAKE_DIRECTORY $ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${ONDREL_RESOLVE_DESTINATION})
foreach(file IN LISTS files)
    file(REAL_PATH ${ONDREL_RESOLVE_SOURCE}/${file} real)
    get_filename_component(folder ${file} DIRECTORY)
    get_filename_component(name ${file} NAME)
    file(INSTALL DESTINATION ${CMAKE_INSTALL_PREFIX}/${ONDREL_RESOLVE_DESTINATION}/${folder}
         TYPE FILE FILES ${real} RENAME ${name} USE_SOURCE_PERMISSIONS)
endforeach()
