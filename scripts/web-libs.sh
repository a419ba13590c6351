# Sourced by scripts/web: builds the game's libraries for the browser (WebAssembly, static) once into a
# cache outside the source tree. Emscripten's own ports download at build time, which an offline or
# frozen machine cannot do, so the libraries come from Debian's source packages instead.
#
# The cache is keyed by this recipe's version and the compiler's, so a changed recipe builds afresh
# beside the old one instead of mixing with it.
#
# The libraries carry only what the game uses: SDL2_mixer plays WAV only (the game synthesizes its sounds;
# a WAV file may replace one), FreeType reads TrueType fonts only, and SQLite leaves out what the
# preferences store never calls. They are compiled for size (-Oz), but for Bullet, which runs in every
# frame: at -Oz the built-in player's levels took a third longer. FreeType, SDL2, SDL2_ttf and SQLite at
# -O2 made the page's start no quicker that could be measured (its steps' times vary more from run to run
# than they moved) and the program 84 KB larger with brotli (README, "In a phone's browser"); to measure
# again, BRINDLEMOSS_WEB_FAST_LIBS="bullet freetype sdl2 sdl2ttf sqlite" builds those at -O2, beside.

WEB_LIBS_RECIPE=3
WEB_LIBS_OPT="-Oz -DNDEBUG"
WEB_LIBS_OPT_FAST="-O2 -DNDEBUG"
WEB_LIBS_FAST_DEFAULT="bullet"
WEB_LIBS_FAST=${BRINDLEMOSS_WEB_FAST_LIBS-$WEB_LIBS_FAST_DEFAULT}
WEB_LIBS_JOBS=${BRINDLEMOSS_WEB_LIB_JOBS:-4}

# The optimisation flags of one library.
web_lib_opt() {
  case " $WEB_LIBS_FAST " in
    *" $1 "*) echo "$WEB_LIBS_OPT_FAST" ;;
    *) echo "$WEB_LIBS_OPT" ;;
  esac
}

web_cache_root() {
  echo "${BRINDLEMOSS_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/brindlemoss-ball/web}"
}

web_libs_prefix() {
  local version
  version=$(emcc --version 2>/dev/null | head -1 | sed -n 's/.*) \([0-9.]*\).*/\1/p')
  # Another choice of the libraries built for speed is part of the name: it builds beside the usual one.
  local fast suffix=""
  fast=$(echo "$WEB_LIBS_FAST" | tr -s ' ' '\n' | sed '/^$/d' | sort | tr '\n' '+' | sed 's/+$//')
  [ "$fast" = "$WEB_LIBS_FAST_DEFAULT" ] || suffix="-fast-${fast:-none}"
  echo "$(web_cache_root)/libs-r${WEB_LIBS_RECIPE}-emcc${version:-unknown}${suffix}"
}

# Downloads and unpacks the Debian source packages into $1, through a private list of deb-src sources
# so the system's apt configuration stays as it is.
web_fetch_sources() {
  local work="$1" uri apt_opts
  mkdir -p "$work/srcparts" "$work/aptlists/partial" "$work/src"
  uri=$(awk '/^URIs:/{print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
  [ -n "$uri" ] || uri=$(awk '/^deb /{print $2; exit}' /etc/apt/sources.list 2>/dev/null || true)
  [ -n "$uri" ] || uri=http://deb.debian.org/debian
  printf 'Types: deb-src\nURIs: %s\nSuites: bookworm\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$uri" >"$work/srcparts/src.sources"
  apt_opts=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$work/srcparts"
    -o "Dir::State::Lists=$work/aptlists" -o Debug::NoLocking=1)
  apt-get "${apt_opts[@]}" -qq update
  (cd "$work/src" &&
    apt-get "${apt_opts[@]}" -qq source --download-only libsdl2 bullet sqlite3 libsdl2-ttf libsdl2-mixer freetype &&
    for d in *.dsc; do dpkg-source --no-check -x "$d" >/dev/null; done)
}

# The unpacked source folder of a package (its name followed by the version).
web_source_dir() {
  local found
  found=$(find "$1/src" -maxdepth 1 -type d -name "$2-[0-9]*" | sort | tail -1)
  [ -n "$found" ] || { echo "web: no unpacked source for $2" >&2; return 1; }
  echo "$found"
}

web_cmake_lib() {
  local name="$1" src="$2" work="$3" prefix="$4"; shift 4
  local opt
  opt=$(web_lib_opt "$name")
  echo "web: building $name" >&2
  emcmake cmake -S "$src" -B "$work/b/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "-DCMAKE_C_FLAGS_RELEASE=$opt" \
    "-DCMAKE_CXX_FLAGS_RELEASE=$opt" "$@" >"$work/$name.configure.log" 2>&1 ||
    { tail -30 "$work/$name.configure.log" >&2; return 1; }
  cmake --build "$work/b/$name" -j"$WEB_LIBS_JOBS" >"$work/$name.build.log" 2>&1 ||
    { tail -30 "$work/$name.build.log" >&2; return 1; }
  cmake --install "$work/b/$name" >/dev/null
}

# Builds every library into the prefix unless it is already complete there.
web_build_libs() {
  local prefix work
  prefix=$(web_libs_prefix)
  # Two builds at once (two checkouts on one machine) take turns; the second finds the first one's work.
  mkdir -p "$(dirname "$prefix")"
  exec 9>"$prefix.lock"
  flock 9
  if [ -f "$prefix/.complete" ]; then
    echo "web: libraries from the cache ($prefix)" >&2
    return 0
  fi
  work="$prefix.work"
  rm -rf "$work" "$prefix"
  mkdir -p "$work"
  local start=$SECONDS
  web_fetch_sources "$work" || return 1
  local s
  s=$(web_source_dir "$work" libsdl2) &&
    web_cmake_lib sdl2 "$s" "$work" "$prefix" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF || return 1
  s=$(web_source_dir "$work" bullet) &&
    web_cmake_lib bullet "$s" "$work" "$prefix" -DBUILD_CPU_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF \
      -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_BULLET3=OFF -DBUILD_PYBULLET=OFF \
      -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF -DUSE_GLUT=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF -DINSTALL_LIBS=ON || return 1
  # FreeType's modules are listed in one header: only those for TrueType outlines and their drawing are
  # linked in (the fonts are a .ttf and a .ttc).
  s=$(web_source_dir "$work" freetype) &&
    printf 'FT_USE_MODULE( %s )\n' 'FT_Module_Class, autofit_module_class' 'FT_Driver_ClassRec, tt_driver_class' \
      'FT_Module_Class, psnames_module_class' 'FT_Module_Class, sfnt_module_class' \
      'FT_Renderer_Class, ft_smooth_renderer_class' 'FT_Renderer_Class, ft_raster1_renderer_class' \
      >"$s/include/freetype/config/ftmodule.h" &&
    web_cmake_lib freetype "$s" "$work" "$prefix" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
      -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON || return 1
  s=$(web_source_dir "$work" libsdl2-ttf) &&
    web_cmake_lib sdl2ttf "$s" "$work" "$prefix" -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF || return 1
  s=$(web_source_dir "$work" libsdl2-mixer) &&
    web_cmake_lib sdl2mixer "$s" "$work" "$prefix" -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF \
      -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
      -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON || return 1
  # SQLite's source package carries no amalgamation: generate it with the host's compiler and tclsh.
  echo "web: building sqlite" >&2
  s=$(web_source_dir "$work" sqlite3) || return 1
  mkdir -p "$work/b/sqlite" "$prefix/include" "$prefix/lib"
  (cd "$work/b/sqlite" && "$s/configure" --disable-tcl >configure.log 2>&1 && make sqlite3.c >make.log 2>&1 &&
    emcc $(web_lib_opt sqlite) -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DQS=0 -DSQLITE_DEFAULT_MEMSTATUS=0 \
      -DSQLITE_OMIT_DEPRECATED -DSQLITE_OMIT_SHARED_CACHE -DSQLITE_OMIT_PROGRESS_CALLBACK -DSQLITE_OMIT_COMPLETE \
      -DSQLITE_OMIT_TCL_VARIABLE -DSQLITE_OMIT_GET_TABLE -DSQLITE_OMIT_UTF16 -DSQLITE_OMIT_JSON -DSQLITE_OMIT_DECLTYPE \
      -c sqlite3.c -o sqlite3.o && emar rcs "$prefix/lib/libsqlite3.a" sqlite3.o && cp sqlite3.h "$prefix/include/") ||
    { echo "web: sqlite failed (logs in $work/b/sqlite)" >&2; return 1; }
  touch "$prefix/.complete"
  rm -rf "$work"
  echo "web: libraries built in $((SECONDS - start)) s into $prefix" >&2
}
