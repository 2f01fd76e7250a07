# Fetches one of Debian's source packages, unpacks it with Debian's patches applied, and keeps
# track of its static builds for the Windows programs under build/third-party/. Sourced by
# scripts/vnc-libraries and scripts/crypto-library, which set first:
#   tool          their own name, for messages
#   third_party   the build/third-party folder
#   package       the source package, version its pinned version, pool its folder in the pool
#   files         "NAME SHA-256" of each file Debian's archive holds for that version, the .dsc
#                 first
#   stamp_name    the file in build/third-party/<triple>/ that marks a finished build
# Several packages install into the same build/third-party/<triple>/, so each one removes only
# what it installed itself before it installs again.

say() { echo "$tool: $*"; }

# The text a finished build leaves in its stamp: the version and the scripts that built it.
debian_source_stamp_text() {
  local script="$1"
  echo "$version $(cat "$script" "${BASH_SOURCE[0]}" | sha256sum | cut -d' ' -f1)"
}

debian_source_is_built() {
  local triple="$1"
  [ "$(cat "$third_party/$triple/$stamp_name" 2>/dev/null)" = "$stamp_text" ]
}

debian_source_files_verified() {
  local entry name sum
  for entry in "${files[@]}"; do
    read -r name sum <<<"$entry"
    [ -f "$downloads/$name" ] || return 1
    echo "$sum  $downloads/$name" | sha256sum --quiet -c - 2>/dev/null || return 1
  done
}

# apt-get source with a source list of our own, so the machine's apt setup stays untouched.
debian_source_fetch_with_apt() {
  local apt_dir="$third_party/apt"
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache" "$apt_dir/sources"
  cat >"$apt_dir/sources/debian-src.sources" <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  local options=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt_dir/sources"
    -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
    -o Debug::NoLocking=1 -o APT::Sandbox::User=root)
  apt-get "${options[@]}" update -qq >/dev/null 2>&1 || return 1
  (cd "$downloads" && apt-get "${options[@]}" source -qq --download-only "$package=$version") \
    >/dev/null 2>&1
}

debian_source_fetch_from_pool() {
  local entry name sum
  for entry in "${files[@]}"; do
    read -r name sum <<<"$entry"
    python3 - "$pool/$name" "$downloads/$name" <<'EOF' || return 1
import sys, urllib.request
with urllib.request.urlopen(sys.argv[1], timeout=60) as answer, open(sys.argv[2], "wb") as out:
    out.write(answer.read())
EOF
  done
}

# The archive's index may already point to a newer revision, or lag behind its pool; the files
# are then fetched from the pool by name and checked against the pinned sums all the same.
debian_source_fetch() {
  downloads="$third_party/downloads"
  mkdir -p "$downloads"
  debian_source_files_verified && return 0
  say "fetching $package $version from Debian's archive"
  if debian_source_fetch_with_apt && debian_source_files_verified; then return 0; fi
  say "apt's index does not give $version with the pinned files; fetching them from the pool"
  if debian_source_fetch_from_pool && debian_source_files_verified; then return 0; fi
  echo "$tool: could not fetch $package $version from $pool with the expected checksums" >&2
  return 1
}

# Unpacks into $source_dir; a command given here runs in it once, before it counts as unpacked
# (to generate the build system, for example).
debian_source_unpack() {
  source_dir="$third_party/src/$package-$version"
  [ -f "$source_dir/.unpacked" ] && return 0
  rm -rf "$source_dir"
  mkdir -p "$third_party/src"
  # dpkg-source applies Debian's patches (the security fixes of this revision).
  dpkg-source --no-check -x "$downloads/${files[0]%% *}" "$source_dir" >/dev/null
  if [ $# -gt 0 ]; then
    (cd "$source_dir" && "$@") >"$source_dir.prepare.log" 2>&1 || {
      tail -30 "$source_dir.prepare.log" >&2
      echo "$tool: preparing $package's source failed; the whole log: $source_dir.prepare.log" >&2
      return 1
    }
  fi
  touch "$source_dir/.unpacked"
}

# Removes what this package installed into the prefix last time, by the list it left there,
# and its stamp. A prefix without the list holds nothing known to be this package's; the new
# installation then overwrites the files of the same names.
debian_source_uninstall() {
  local prefix="$1"
  local list="$prefix/.files-$package"
  rm -f "$prefix/$stamp_name"
  [ -f "$list" ] || return 0
  (cd "$prefix" && xargs -r -d '\n' rm -f <"$list")
  rm -f "$list"
}

# Copies an installation made with DESTDIR=$stage into the prefix, lists its files there for
# the next debian_source_uninstall, and stamps the build finished.
debian_source_install_staged() {
  local stage="$1" prefix="$2"
  mkdir -p "$prefix"
  (cd "$stage$prefix" && find . ! -type d) >"$prefix/.files-$package"
  cp -a "$stage$prefix/." "$prefix/"
  rm -rf "$stage"
  echo "$stamp_text" >"$prefix/$stamp_name"
}

# The architectures named on the command line (x86_64, i686), or both.
debian_source_architectures() {
  architectures=("$@")
  [ ${#architectures[@]} -gt 0 ] || architectures=(x86_64 i686)
  local arch
  for arch in "${architectures[@]}"; do
    case "$arch" in
    x86_64 | i686) ;;
    *)
      echo "$tool: unknown architecture '$arch' (x86_64 or i686)" >&2
      return 2
      ;;
    esac
  done
}
