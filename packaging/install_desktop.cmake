# Writes the desktop entry into the install folder. Runs at install time
# (`cmake --install`), when the folder's absolute path is known.

set(home "${CMAKE_INSTALL_PREFIX}")

# Exec holds the launcher as one quoted argument: escape what the quoting
# reserves, then apply the string escape of every value, so any folder name
# (spaces, quotes, dollar signs) reaches the launcher unchanged.
set(exec "${home}/quor.sh")
foreach(reserved "\\" "\"" "`" "$")
  string(REPLACE "${reserved}" "\\${reserved}" exec "${exec}")
endforeach()
string(REPLACE "\\" "\\\\" exec "${exec}")
string(REPLACE "%" "%%" exec "${exec}")
string(REPLACE "\\" "\\\\" path "${home}")
string(REPLACE "\\" "\\\\" icon "${home}/quor.png")

set(QUOR_LAUNCHER "${exec}")
set(QUOR_HOME "${path}")
set(QUOR_ICON "${icon}")
set(entry "$ENV{DESTDIR}${home}/quor.desktop")
message(STATUS "Installing: ${entry}")
configure_file("${CMAKE_CURRENT_LIST_DIR}/quor.desktop.in" "${entry}" @ONLY)
