# snapvane_wayland_protocol(target xml): the client code wayland-scanner
# generates from a protocol description, compiled into `target`, its header
# on the target's include path as <name>-client-protocol.h. The generated
# code is C.
enable_language(C)
pkg_get_variable(WAYLAND_SCANNER wayland-scanner wayland_scanner)
if(NOT WAYLAND_SCANNER)
    find_program(WAYLAND_SCANNER wayland-scanner)
endif()

function(snapvane_wayland_protocol target xml)
    if(NOT WAYLAND_SCANNER)
        message(FATAL_ERROR "wayland-scanner not found (package libwayland-dev)")
    endif()
    get_filename_component(name ${xml} NAME_WE)
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/wayland-protocols)
    set(header ${dir}/${name}-client-protocol.h)
    set(code ${dir}/${name}-protocol.c)
    add_custom_command(
        OUTPUT ${header} ${code}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
        COMMAND ${WAYLAND_SCANNER} client-header ${xml} ${header}
        COMMAND ${WAYLAND_SCANNER} private-code ${xml} ${code}
        DEPENDS ${xml}
        VERBATIM)
    target_sources(${target} PRIVATE ${header} ${code})
    target_include_directories(${target} PRIVATE ${dir})
endfunction()
