# The Debian packages the program and its tests need; sourced by run.sh and test.sh.
PIXMERE_BUILD_PACKAGES="cmake make g++ pkg-config qt6-base-dev libjpeg62-turbo-dev libgif-dev libsqlite3-dev libspng-dev libwebp-dev libavif-dev libjxl-dev libglib2.0-dev"
PIXMERE_TEST_PACKAGES="libgtest-dev libbenchmark-dev libjpeg-turbo-progs libpng-dev dpkg-dev file appstream desktop-file-utils groff-base weston qt6-wayland libjxl-tools xvfb openbox xdotool x11-utils"
