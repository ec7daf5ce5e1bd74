# The program folder of a build tree: the files the programs find beside them (skin/, Font/,
# DefaultData/) are staged once under ${ONDREL_DATA_DIR} by the target ondrel_data (see
# data/CMakeLists.txt), with every skin image rasterised from its SVG source.

set(ONDREL_DATA_DIR ${CMAKE_BINARY_DIR}/stage CACHE INTERNAL "staged program data of this build")

# ondrel_use_data(TARGET): the program finds skin/, Font/, DefaultData/, SDK/ (the headset's
# audio library), Update/ (the firmware launcher's programs) and udev/ (the device access rule)
# in its own folder (links to the staged tree), as an installed program finds them in its
# program folder; building it stages the data first.
function(ondrel_use_data target)
    get_target_property(folder ${target} RUNTIME_OUTPUT_DIRECTORY)
    if(NOT folder)
        get_target_property(folder ${target} BINARY_DIR)
    endif()
    foreach(part skin Font DefaultData SDK Update udev)
        file(MAKE_DIRECTORY ${ONDREL_DATA_DIR}/${part})
        if(NOT EXISTS ${folder}/${part})
            file(CREATE_LINK ${ONDREL_DATA_DIR}/${part} ${folder}/${part} SYMBOLIC)
        endif()
    endforeach()
    add_dependencies(${target} ondrel_data)
endfunction()
