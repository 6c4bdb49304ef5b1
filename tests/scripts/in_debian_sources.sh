#!/usr/bin/env bash
# scripts/in-debian takes the archive, the security archive and the proxies
# from the machine's apt configuration: each case a made-up apt etc folder
# (through APT_CONFIG, as apt itself is pointed elsewhere), and what
# `in-debian --sources` reads from it. Nothing is fetched.
#   in_debian_sources.sh PATH/TO/scripts/in-debian
set -euo pipefail
in_debian=$1
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=0

# A Debian key written inline, as deb822 allows: its lines go on the field.
INLINE_KEY='Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 URIs: http://not-a-field.example/debian
 -----END PGP PUBLIC KEY BLOCK-----'

# case NAME RELEASE [VAR=VALUE...]: the etc folder is made by the function
# etc_NAME in $etc; its expected output is expect_NAME's.
case_() {
  local name=$1 release=$2
  shift 2
  local etc="$work/$name/etc"
  mkdir -p "$etc/sources.list.d" "$etc/apt.conf.d"
  echo "Dir::Etc \"$etc/\";" >"$work/$name/apt.conf"
  "etc_$name"
  local got rc=0
  got="$(env -i PATH="$PATH" APT_CONFIG="$work/$name/apt.conf" "$@" \
    "$in_debian" --sources "$release" 2>&1)" || rc=$?
  got+=$'\n'"exit $rc"
  local want
  want="$("expect_$name")"
  want="${want//@ETC@/$etc}"
  if [ "$got" != "$want" ]; then
    echo "FAIL: $name: $in_debian --sources $release read"
    diff <(echo "$want") <(echo "$got") | sed 's/^/  /' || true
    failed=1
  fi
}

# deb822, as Debian 12 installs it: archive and security in two stanzas,
# with another vendor's before them and a disabled Debian mirror first;
# field names in any case, a value on the lines after its name.
etc_deb822() {
  cat >"$etc/sources.list.d/a-vendor.sources" <<'EOF'
Types: deb
URIs: https://vendor.example/node
Suites: nodistro
Components: main
EOF
  cat >"$etc/sources.list.d/debian.sources" <<EOF
# A mirror no longer used.
Types: deb
URIs: http://old.example/debian
Suites: bookworm
Components: main
Enabled: no

Types: deb-src deb
URIs: http://mirror.example/debian/
Suites: bookworm bookworm-updates
Components: main contrib
$INLINE_KEY

types: deb
uris: http://mirror.example/debian-security
suites:
 bookworm-security
components: main
EOF
  # Neither file is one apt reads.
  echo "deb http://ignored.example/debian bookworm main" >"$etc/sources.list.d/0-debian.list.save"
}
expect_deb822() {
  cat <<'EOF'
archive: http://mirror.example/debian (from @ETC@/sources.list.d/debian.sources)
security: http://mirror.example/debian-security (from @ETC@/sources.list.d/debian.sources)
source: deb http://mirror.example/debian trixie main
source: deb http://mirror.example/debian trixie-updates main
source: deb http://mirror.example/debian-security trixie-security main
exit 0
EOF
}

# One-line, with options in both forms, and no security archive: the root
# goes without one. sources.list comes before sources.list.d/.
etc_one_line() {
  cat >"$etc/sources.list" <<'EOF'
# deb http://commented.example/debian bookworm main
deb-src http://src.example/debian bookworm main
deb https://vendor.example/apt cloud-sdk-bookworm main
deb [arch=amd64 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://first.example/debian bookworm main # a note
deb [ arch=amd64 ] http://second.example/debian bookworm-updates main
EOF
  echo "deb http://later.example/debian stable main" >"$etc/sources.list.d/later.list"
}
expect_one_line() {
  cat <<'EOF'
archive: http://first.example/debian (from @ETC@/sources.list)
security: none (none in the apt sources)
source: deb http://first.example/debian bookworm main
source: deb http://first.example/debian bookworm-updates main
exit 0
EOF
}

# One-line in sources.list.d/, security included; unstable takes no
# security suite nor updates, and its release file is allowed past its date.
etc_one_line_security() {
  cat >"$etc/sources.list.d/debian.list" <<'EOF'
deb http://mirror.example/debian sid main
deb http://security.example/debian-security bookworm-security main
EOF
}
expect_one_line_security() {
  cat <<'EOF'
archive: http://mirror.example/debian (from @ETC@/sources.list.d/debian.list)
security: none (unstable has none)
source: deb http://mirror.example/debian sid main
apt: Acquire::Check-Valid-Until "false"
exit 0
EOF
}

# ZODIAC_DEBIAN_MIRROR stands for the archive; the security archive is
# still the sources' own. apt's proxies and the proxy variables go on.
etc_override() {
  etc_one_line_security
  cat >"$etc/apt.conf.d/30proxy" <<'EOF'
Acquire::http::Proxy "http://proxy.example:3128";
Acquire::http::Proxy::mirror.example "DIRECT";
Acquire::https { Proxy "http://proxy.example:3129"; };
EOF
}
expect_override() {
  cat <<'EOF'
archive: http://own.example/debian (from ZODIAC_DEBIAN_MIRROR)
security: http://security.example/debian-security (from @ETC@/sources.list.d/debian.list)
source: deb http://own.example/debian trixie main
source: deb http://own.example/debian trixie-updates main
source: deb http://security.example/debian-security trixie-security main
apt: Acquire::http::Proxy "http://proxy.example:3128";
apt: Acquire::http::Proxy::mirror.example "DIRECT";
apt: Acquire::https::Proxy "http://proxy.example:3129";
env: https_proxy=http://proxy.example:3129
env: no_proxy=localhost
exit 0
EOF
}

# No Debian archive at all: nothing made, and the way out named.
etc_none() {
  echo "deb https://vendor.example/apt cloud-sdk-bookworm main" >"$etc/sources.list"
}
expect_none() {
  cat <<'EOF'
in-debian: the apt sources of this machine name no Debian archive; set ZODIAC_DEBIAN_MIRROR to one (as http://HOST/debian)
exit 1
EOF
}

case_ deb822 13
case_ one_line 12
case_ one_line_security unstable
case_ override 13 ZODIAC_DEBIAN_MIRROR=http://own.example/debian/ \
  https_proxy=http://proxy.example:3129 no_proxy=localhost
case_ none 13
exit "$failed"
