# What the About window says about who makes and distributes the program. A distributor sets these
# here or with -D at configure time; texts are UTF-8, addresses are web addresses and a mail address.
set(ZORVIK_ABOUT_INSTITUTION "Izdavac programa Zorvik" CACHE STRING "About: the institution (Label1)")
set(ZORVIK_ABOUT_INSTITUTION_WEB "https://example.org/" CACHE STRING "About: the institution's web page")
set(ZORVIK_ABOUT_LABORATORY "Laboratorija za simulaciju" CACHE STRING "About: the laboratory (Label2)")
set(ZORVIK_ABOUT_LABORATORY_SHORT "LabSim - IZD 2003" CACHE STRING
    "About: the laboratory's short name, the institution's acronym and the year (Label7)")
set(ZORVIK_ABOUT_LABORATORY_WEB "https://example.org/laboratorija/" CACHE STRING
    "About: the laboratory's web page")
set(ZORVIK_ABOUT_AUTHOR "Autor: razvojni tim programa Zorvik" CACHE STRING "About: the author line (Label6)")
set(ZORVIK_ABOUT_AUTHOR_MAIL "zorvik@example.org" CACHE STRING "About: the author's mail address")
set(ZORVIK_ABOUT_CREDITS "Prilagodili: razvojni tim programa Zorvik\\nza Qt 6 i Linux" CACHE STRING
    "About: the two-line credits (Label8); \\n ends the first line")

# Each setting becomes the text of a C string literal.
foreach(setting INSTITUTION INSTITUTION_WEB LABORATORY LABORATORY_SHORT LABORATORY_WEB AUTHOR AUTHOR_MAIL
        CREDITS)
  set(text "${ZORVIK_ABOUT_${setting}}")
  if(NOT setting STREQUAL "CREDITS")
    string(REPLACE "\\" "\\\\" text "${text}")
  endif()
  string(REPLACE "\"" "\\\"" text "${text}")
  set(ABOUT_${setting} "${text}")
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/fAboutSettings.h.in ${CMAKE_CURRENT_BINARY_DIR}/about/fAboutSettings.h
               @ONLY)
