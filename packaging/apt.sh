# shellcheck shell=bash
# Sourced by the set-up scripts: installs Debian packages that are missing,
# as root or through sudo, with one `apt-get update` before the first.
#
#   install_missing [--no-install-recommends] PACKAGE...

as_root() {
  if ((EUID == 0)); then "$@"; else sudo "$@"; fi
}

install_missing() {
  local options=() missing=() package
  if [[ ${1:-} == --no-install-recommends ]]; then
    options+=("$1")
    shift
  fi
  for package; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q ' ok installed$' \
      || missing+=("$package")
  done
  ((${#missing[@]})) || return 0
  echo "installing ${missing[*]}"
  if [[ -z ${quorvel_apt_updated:-} ]]; then
    as_root apt-get update -qq
    quorvel_apt_updated=1
  fi
  as_root env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq "${options[@]}" "${missing[@]}" >/dev/null
}
