#!/bin/sh
# Prepares ROOT to serve the given programs as CGI under /cgi-bin/ through
# lighttpd on 127.0.0.1:PORT, and prints the path of the configuration.
# Pages go in ROOT/htdocs; no directory named db/ under it is ever served.
#   scripts/cgi-server.sh ROOT PORT PROGRAM...
# The tests write their lighttpd configurations with LighttpdOptions
# (tests/support/lighttpd_options.h); the lines below are the ones it writes
# for these options, and its test holds the two together.
set -eu
root=$1
port=$2
shift 2
mkdir -p "$root/htdocs" "$root/cgi-bin"
cp "$@" "$root/cgi-bin/"
cat > "$root/lighttpd.conf" <<CONF
server.modules = ( "mod_access", "mod_alias", "mod_cgi", "mod_setenv" )
server.document-root = "$root/htdocs"
server.bind = "127.0.0.1"
server.port = $port
server.errorlog = "$root/lighttpd-error.log"
server.max-worker = 0
alias.url = ( "/cgi-bin/" => "$root/cgi-bin/" )
\$HTTP["url"] =^ "/cgi-bin/" { cgi.assign = ( "" => "" ) }
\$HTTP["url"] =~ "(^|/)db(/|\$)" { url.access-deny = ( "" ) }
index-file.names = ( "index.html" )
mimetype.assign = ( ".html" => "text/html; charset=utf-8", ".js" => "text/javascript", ".css" => "text/css", ".json" => "application/json", ".conf" => "text/plain", ".txt" => "text/plain", ".png" => "image/png", ".svg" => "image/svg+xml" )
setenv.add-environment = ( "ASAN_OPTIONS" => "detect_leaks=0" )
CONF
echo "$root/lighttpd.conf"
