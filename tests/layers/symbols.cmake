cmake_minimum_required(VERSION 3.20)
# Reads the defined symbols of one folder's objects (nm, demangled, System V format) and fails
# on either of two things:
#   - a symbol of a class that another folder declares (FOREIGN: class names, ";"-separated):
#     each folder defines what is its own;
#   - a variable in writable memory (.data, .bss and their kin, not .data.rel.ro): state of the
#     program lives in its objects, not in globals. The windows' instances (Form1 ... Form7,
#     through which the windows reach each other) and the names in ALLOWED are the exceptions.
# Run as: cmake -DNM=nm -DOBJECTS=a.o|b.o -DFOREIGN=TForm1;TForm2 -DALLOWED=... -P symbols.cmake
string(REPLACE "|" ";" objects "${OBJECTS}")
set(faults "")
foreach(object ${objects})
  # What Qt's resource compiler writes is Qt's: from Qt 6.8 on, each resource file's object has
  # a writable dummy of its own that keeps its initialiser from being dropped.
  if(object MATCHES "/\\.qt/rcc/|/qrc_[^/]*\\.cpp\\.o$")
    continue()
  endif()
  execute_process(COMMAND ${NM} -C -f sysv --defined-only ${object}
    OUTPUT_VARIABLE listing RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "nm could not read ${object}")
  endif()
  string(REPLACE ";" "," listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line ${lines})
    string(REPLACE "|" ";" fields "${line}")
    list(LENGTH fields count)
    if(count LESS 7)
      continue()
    endif()
    list(GET fields 0 name)
    list(GET fields 2 class)
    list(GET fields 3 type)
    list(GET fields 6 section)
    string(STRIP "${name}" name)
    string(STRIP "${class}" class)
    string(STRIP "${type}" type)
    string(STRIP "${section}" section)
    foreach(class ${FOREIGN})
      if(name MATCHES "(^|[ :(])${class}::")
        list(APPEND faults "${object}: ${name} (a member of ${class}, not of this folder)")
      endif()
    endforeach()
    # Strong definitions only: a weak or unique one (an inline variable, a template's) is a
    # header's, emitted wherever it is used.
    if(NOT type STREQUAL "OBJECT" OR NOT class MATCHES "^[BbDd]$")
      continue()
    endif()
    if(NOT section MATCHES "^\\.(bss|data|tbss|tdata)" OR section MATCHES "^\\.data\\.rel\\.ro")
      continue()
    endif()
    string(REGEX REPLACE "^guard variable for " "" guarded "${name}")
    # The sanitizers' own records of each global (an ASan build) are theirs, not ours.
    if(name MATCHES "^Form[1-7]$" OR guarded IN_LIST ALLOWED OR name MATCHES "^DW\\.ref\\."
       OR name MATCHES "^_*(odr_)?asan|ubsan")
      continue()
    endif()
    list(APPEND faults "${object}: ${name} (writable, in ${section})")
  endforeach()
endforeach()
if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "symbols out of place:\n  ${text}")
endif()
list(LENGTH objects count)
message(STATUS "${count} objects, every symbol in its place")
