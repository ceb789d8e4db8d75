# Reading the tool's own help: its commands and the options of the tool and of each command,
# for the checks that a document keeps up with them. Included by the check_*.cmake scripts,
# which set TOOL.

# Sets `out` to the help the tool prints for its arguments followed by --help.
function(help_of out)
  execute_process(COMMAND "${TOOL}" ${ARGN} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "quorvel ${ARGN} --help failed (${status})")
  endif()
  set(${out} "${help}" PARENT_SCOPE)
endfunction()

# Sets `out` to the lines of one section of a help text ("Options:", "Subcommands:"), each
# without its indentation.
function(section_lines help section out)
  string(REGEX MATCH "\n${section}:\n(  [^\n]*\n)+" lines "\n${help}")
  string(REGEX MATCHALL "\n  [^ \n][^\n]*" lines "${lines}")
  list(TRANSFORM lines REPLACE "^\n  " "")
  set(${out} ${lines} PARENT_SCOPE)
endfunction()

# Sets `commands_var` to the tool's commands, `options_var` to every spelling of every option of
# the tool and of its commands ("-h", "--help", ...), and `value_options_var` to the long
# spellings of those that take a value (the help names their type, "--prefer TAGS").
function(tool_command_line commands_var options_var value_options_var)
  help_of(help)
  section_lines("${help}" Subcommands command_lines)
  set(commands)
  foreach(line IN LISTS command_lines)
    string(REGEX MATCH "^[^ ]+" command "${line}")
    list(APPEND commands "${command}")
  endforeach()
  if(NOT commands)
    message(FATAL_ERROR "found no commands in the tool's help:\n${help}")
  endif()
  section_lines("${help}" Options option_lines)
  foreach(command IN LISTS commands)
    help_of(command_help ${command})
    section_lines("${command_help}" Options lines)
    list(APPEND option_lines ${lines})
  endforeach()
  set(options)
  set(value_options)
  foreach(line IN LISTS option_lines)
    string(REGEX MATCH "^[^ ]+" spellings "${line}")
    # "-h,--help" names two spellings of one option.
    string(REPLACE "," ";" spellings "${spellings}")
    list(APPEND options ${spellings})
    # A type in capitals after the name ("TAGS", "UINT:...") marks a value; "Needs:" does not.
    if(line MATCHES "^[^ ]+ [A-Z]+([: ]|$)")
      foreach(spelling IN LISTS spellings)
        if(spelling MATCHES "^--")
          list(APPEND value_options "${spelling}")
        endif()
      endforeach()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES options)
  list(REMOVE_DUPLICATES value_options)
  set(${commands_var} ${commands} PARENT_SCOPE)
  set(${options_var} ${options} PARENT_SCOPE)
  set(${value_options_var} ${value_options} PARENT_SCOPE)
endfunction()
