# ONDREL_TSAN (scripts/build tsan, scripts/test --tsan): every library, program and test built
# with ThreadSanitizer. It cannot share a process with AddressSanitizer, so it is a build of its
# own (build/tsan). -O1 as ThreadSanitizer advises: unoptimised code runs it several times
# slower, and the reports keep their lines.
if(NOT ONDREL_TSAN)
    return()
endif()
if(ONDREL_SANITIZE OR ONDREL_FUZZ)
    message(FATAL_ERROR "ONDREL_TSAN does not go with ONDREL_SANITIZE or ONDREL_FUZZ")
endif()
add_compile_options(-fsanitize=thread -O1 -fno-omit-frame-pointer)
add_link_options(-fsanitize=thread)
