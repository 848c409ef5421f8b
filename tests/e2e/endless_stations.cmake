# SPDX-License-Identifier: MIT
# Makes the station folders of the endless-file test, run on the Linux side (cmake -P), since a
# Windows program under Wine cannot make a Unix link. In STATIONS/<program>, ft1000file is a link
# to feed/ft1000file and spare/ft1000file a link to /dev/zero; the test puts an ordinary reading
# into feed/ and switches the two by renaming the folders, which Wine can do (it can neither
# delete nor rename a link to a device).
#   cmake -DSTATIONS=<folder> -P endless_stations.cmake
if(NOT STATIONS)
  message(FATAL_ERROR "usage: cmake -DSTATIONS=<folder> -P endless_stations.cmake")
endif()
if(NOT EXISTS /dev/zero)
  message(FATAL_ERROR "/dev/zero is missing")
endif()
file(REMOVE_RECURSE "${STATIONS}")
foreach(program vantic ostrel)
  set(station "${STATIONS}/${program}")
  file(MAKE_DIRECTORY "${station}/spare")
  file(CREATE_LINK feed/ft1000file "${station}/ft1000file" SYMBOLIC)
  file(CREATE_LINK /dev/zero "${station}/spare/ft1000file" SYMBOLIC)
endforeach()
