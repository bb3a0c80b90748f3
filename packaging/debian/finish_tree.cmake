# Run by cpack (CPACK_PRE_BUILD_SCRIPTS) after the installation into the staging folder and
# before the package is made: gives the Debian package what Debian's policy asks of it beyond
# the plain installation. Folders and files get the modes Debian expects whatever the umask of
# the one who builds (the installation makes folders through it); programs lose the .comment and .note sections that the plain strip
# leaves; manual pages are compressed with gzip -9n (no name or time stamp, so two builds give
# the same bytes); the documents get the copyright file, which carries the licence whole in
# place of LICENSE, and the compressed Debian changelog; lintian is told which of its findings
# are known and why (packaging/debian/lintian-overrides).
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc "${root}/share/doc/${CPACK_PACKAGE_NAME}")
if(NOT IS_DIRECTORY "${doc}")
  message(FATAL_ERROR "quorbel packaging: no documents folder ${doc} in the staging tree")
endif()

function(gzip_best file)
  execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "quorbel packaging: gzip -9n ${file} failed")
  endif()
endfunction()

file(GLOB programs "${root}/bin/*")
foreach(program IN LISTS programs)
  execute_process(COMMAND "${CPACK_QUORBEL_STRIP}" --remove-section=.comment --remove-section=.note
                          "${program}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "quorbel packaging: ${CPACK_QUORBEL_STRIP} ${program} failed")
  endif()
endforeach()

file(GLOB pages "${root}/share/man/man[1-9]/*.[1-9]")
if(NOT pages)
  message(FATAL_ERROR "quorbel packaging: no manual page in ${root}/share/man")
endif()
foreach(page IN LISTS pages)
  gzip_best("${page}")
endforeach()

# The Debian changelog, dated when the package is made (or at SOURCE_DATE_EPOCH, if set).
string(TIMESTAMP QUORBEL_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file("${CPACK_QUORBEL_DEBIAN_DIR}/changelog.in" "${doc}/changelog.Debian" @ONLY
               NO_SOURCE_PERMISSIONS)
gzip_best("${doc}/changelog.Debian")

# The copyright file carries the licence whole, read from the one LICENSE of the sources.
file(READ "${CPACK_QUORBEL_SOURCE_DIR}/LICENSE" QUORBEL_LICENSE_TEXT)
file(STRINGS "${CPACK_QUORBEL_SOURCE_DIR}/LICENSE" QUORBEL_COPYRIGHT_LINE REGEX "^Copyright " LIMIT_COUNT 1)
string(REGEX REPLACE "^Copyright (\\(c\\) )?" "" QUORBEL_COPYRIGHT_LINE "${QUORBEL_COPYRIGHT_LINE}")
string(STRIP "${QUORBEL_LICENSE_TEXT}" QUORBEL_LICENSE_TEXT)
configure_file("${CPACK_QUORBEL_DEBIAN_DIR}/copyright.in" "${doc}/copyright" @ONLY NO_SOURCE_PERMISSIONS)
file(REMOVE "${doc}/LICENSE")

set(overrides "${root}/share/lintian/overrides")
file(MAKE_DIRECTORY "${overrides}")
configure_file("${CPACK_QUORBEL_DEBIAN_DIR}/lintian-overrides" "${overrides}/${CPACK_PACKAGE_NAME}"
               COPYONLY NO_SOURCE_PERMISSIONS)

# Modes: rwxr-xr-x for folders and programs, rw-r--r-- for every other file.
file(GLOB_RECURSE entries LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
set(executable OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
foreach(entry IN LISTS entries)
  list(FIND programs "${entry}" program_index)
  if(IS_DIRECTORY "${entry}" OR program_index GREATER_EQUAL 0)
    file(CHMOD "${entry}" PERMISSIONS ${executable})
  else()
    file(CHMOD "${entry}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endif()
endforeach()
