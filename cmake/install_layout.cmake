# What `cmake --install` puts under the prefix: the programs, the manual pages and, with the
# window programs, the operator's guide, a desktop entry, icons and metainfo for each.
# Included after src/, so every program's target is known; the companions are installed only
# when their targets exist in this tree.
include(GNUInstallDirs)

set(NOCTIVA_INSTALLED_PROGRAMS noctiva-cli)
foreach(program IN ITEMS noctiva vault rotagen)
    if(TARGET ${program})
        list(APPEND NOCTIVA_INSTALLED_PROGRAMS ${program})
    endif()
endforeach()
install(TARGETS ${NOCTIVA_INSTALLED_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Manual pages carry the version of this build.
set(VERSION ${PROJECT_VERSION})
foreach(program IN LISTS NOCTIVA_INSTALLED_PROGRAMS)
    configure_file(${PROJECT_SOURCE_DIR}/docs/man/${program}.1
                   ${PROJECT_BINARY_DIR}/docs/man/${program}.1 @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/docs/man/${program}.1
            DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

if(TARGET noctiva)
    # The player looks for the guide at this place relative to itself (src/app/help_location.cpp).
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/help/
            DESTINATION ${CMAKE_INSTALL_DATADIR}/noctiva/help
            PATTERN tools EXCLUDE)
    install(FILES ${PROJECT_SOURCE_DIR}/data/metainfo/org.noctiva.Noctiva.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()

# Desktop entries and icons of the window programs. The bitmap sizes are rendered from the SVG
# drawing at build time, for menus and docks that do not draw SVG.
set(NOCTIVA_ICON_SIZES 16 22 24 32 48 64 128 256)
find_program(NOCTIVA_RSVG_CONVERT rsvg-convert)
if(NOT NOCTIVA_RSVG_CONVERT)
    message(STATUS "rsvg-convert not found (librsvg2-bin): only the scalable icons are installed")
endif()
set(icon_pngs "")
foreach(program IN ITEMS noctiva vault rotagen)
    if(NOT TARGET ${program})
        continue()
    endif()
    if(program STREQUAL "noctiva")
        set(app_id org.noctiva.Noctiva)
    elseif(program STREQUAL "vault")
        set(app_id org.noctiva.Vault)
    else()
        set(app_id org.noctiva.Rotagen)
    endif()
    install(FILES ${PROJECT_SOURCE_DIR}/data/applications/${app_id}.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    set(svg ${PROJECT_SOURCE_DIR}/data/icons/${app_id}.svg)
    install(FILES ${svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    if(NOT NOCTIVA_RSVG_CONVERT)
        continue()
    endif()
    foreach(size IN LISTS NOCTIVA_ICON_SIZES)
        set(png ${PROJECT_BINARY_DIR}/data/icons/${size}x${size}/${app_id}.png)
        add_custom_command(
            OUTPUT ${png}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/data/icons/${size}x${size}
            COMMAND ${NOCTIVA_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${svg}
            DEPENDS ${svg}
            COMMENT "Rendering ${app_id}.png at ${size} x ${size}"
            VERBATIM)
        list(APPEND icon_pngs ${png})
        install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    endforeach()
endforeach()
if(icon_pngs)
    add_custom_target(noctiva_icon_bitmaps ALL DEPENDS ${icon_pngs})
endif()
