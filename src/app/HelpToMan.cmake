# Writes a man page from a program's --help and --version with help2man, then gives the page
# an ISO date, which every man formatter reads (help2man writes "Month Year").
#   cmake -DPROGRAM=... -DINCLUDE=... -DOUTPUT=... -DDATE=YYYY-MM-DD -P HelpToMan.cmake
execute_process(
  COMMAND help2man --no-info --no-discard-stderr --include=${INCLUDE} --output=${OUTPUT}.tmp
          ${PROGRAM}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "help2man failed on ${PROGRAM}")
endif()
file(READ ${OUTPUT}.tmp page)
string(REGEX REPLACE "\n\\.TH ([^ ]+) ([^ ]+) \"[^\"]*\"" "\n.TH \\1 \\2 \"${DATE}\"" page "${page}")
file(WRITE ${OUTPUT} "${page}")
file(REMOVE ${OUTPUT}.tmp)
