#!/usr/bin/env bash
# Prints the folder that holds the browser build's libraries: TILORA_WEB_PREFIX, else a folder in
# the user's cache (kept across build folders and clones).
echo "${TILORA_WEB_PREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/tilora/web-prefix}"
