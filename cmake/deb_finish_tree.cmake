# Run by CPack on the staged tree just before the .deb is made: Debian wants manual pages and
# the changelog gzipped, without a name or time in the gzip header so that two builds of the
# same tree give the same package. `cmake --install` keeps them plain, which man reads as well.
find_program(gzip_program gzip REQUIRED)
file(GLOB_RECURSE to_compress
     "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/man/man1/*.1"
     "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/doc/noctiva/changelog")
foreach(file IN LISTS to_compress)
    execute_process(COMMAND ${gzip_program} -9nf ${file} RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "gzip ${file} failed")
    endif()
endforeach()
