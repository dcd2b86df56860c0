# The Debian package: `cpack -G DEB` in the build folder writes gorble-player_<version>_<arch>.deb.
# Depends: the shared libraries that dpkg-shlibdeps finds, plus what the player loads at run
# time without linking it: Qt's platform plug-ins, the GStreamer plug-ins for every offered
# type and the sound server, the General MIDI soundfont and the fonts of the layouts.
# Recommends: Qt's Wayland platform, which a Wayland session without XWayland needs (with
# XWayland the player runs on X11; without either it says so and ends).

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME gorble-player)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Gorble maintainers")
set(CPACK_PACKAGE_CONTACT "${GORBLE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small, playful player for sound, music and movie files")
set(CPACK_PACKAGE_DESCRIPTION
  "Mad Bazzo Gorble's Media Player opens one sound, music or movie file at a
time (WAV, RAW, WMA, MIDI, MP3, AVI, QuickTime) in a compact tool window and
plays, stops and rewinds it. Around that core: a splash picture, a lower bar
and a mascot column that fold open and shut, a menu of the six files opened
last, a dancing mascot, joke error windows, and an About box in which green
letters fall like rain while the credits glow in.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${GORBLE_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(GORBLE_RUNTIME_DEPENDS
  qt6-qpa-plugins
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  gstreamer1.0-plugins-ugly gstreamer1.0-libav gstreamer1.0-x gstreamer1.0-pulseaudio
  timgm6mb-soundfont fonts-dejavu-core fonts-comic-neue)
string(JOIN ", " CPACK_DEBIAN_PACKAGE_DEPENDS ${GORBLE_RUNTIME_DEPENDS})
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-wayland)
# Directories 0755 and files 0644/0755, whatever the umask of the machine that builds.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)

include(CPack)
