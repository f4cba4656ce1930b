#!/usr/bin/env bash
# Runs a test program against a real CUPS queue: a private cupsd on a Unix socket in a temporary
# folder, with two queues that print into files: one through the generic PostScript driver, one
# through a generic PDF printer's driver, which takes PDF as it is.
# Usage: cups-queue.sh TEST-PROGRAM [ARGS...]
# The program gets CUPS_SERVER (the socket), TARNELLE_CUPS_QUEUE and TARNELLE_CUPS_OUTPUT (the
# PostScript queue and its device file), TARNELLE_CUPS_PDF_QUEUE and TARNELLE_CUPS_PDF_OUTPUT
# (the PDF queue and its device file) and TARNELLE_CUPS_PAGE_LOG.
set -euo pipefail

program=("$@")
[[ ${#program[@]} -ge 1 ]] || { echo "usage: $0 TEST-PROGRAM [ARGS...]" >&2; exit 2; }

root=$(mktemp -d /tmp/tarnelle-cups.XXXXXX)
cupsd_pid=
stop() {
    if [[ -n $cupsd_pid ]] && kill -0 "$cupsd_pid" 2>/dev/null; then
        kill "$cupsd_pid"
        for _ in $(seq 50); do kill -0 "$cupsd_pid" 2>/dev/null || break; sleep 0.1; done
    fi
    if [[ ${KEEP_CUPS_ROOT:-} != 1 ]]; then rm -rf "$root"; else echo "kept $root" >&2; fi
}
trap stop EXIT

# cupsd runs its filters as lp: lp must reach the folder, the spool and the output.
mkdir -p "$root"/{etc/ppd,etc/ssl,spool/tmp,cache,state,log,out}
chmod 755 "$root" "$root"/etc "$root"/cache "$root"/state "$root"/log
chmod 710 "$root"/spool && chgrp lp "$root"/spool
chmod 1770 "$root"/spool/tmp && chgrp lp "$root"/spool/tmp
chmod 1777 "$root"/out
socket="$root/cups.sock"
output="$root/out/queue.ps"
pdf_output="$root/out/queue.pdf"

cat >"$root/etc/cups-files.conf" <<CONF
User lp
Group lp
SystemGroup root
FileDevice Yes
ServerRoot $root/etc
RequestRoot $root/spool
TempDir $root/spool/tmp
CacheDir $root/cache
StateDir $root/state
DataDir /usr/share/cups
ServerBin /usr/lib/cups
AccessLog $root/log/access_log
ErrorLog $root/log/error_log
PageLog $root/log/page_log
CONF

cat >"$root/etc/cupsd.conf" <<CONF
Listen $socket
LogLevel debug
Browsing No
WebInterface No
DefaultAuthType None
MaxJobs 0
PreserveJobHistory Yes
PreserveJobFiles Yes
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF

/usr/sbin/cupsd -f -c "$root/etc/cupsd.conf" -s "$root/etc/cups-files.conf" &
cupsd_pid=$!

export CUPS_SERVER="$socket"
for _ in $(seq 100); do
    [[ -S $socket ]] && lpstat -r >/dev/null 2>&1 && break
    kill -0 "$cupsd_pid" 2>/dev/null || { cat "$root/log/error_log" >&2 || true; exit 1; }
    sleep 0.1
done
lpstat -r

queue=tarnelle-test
lpadmin -p "$queue" -E -v "file://$output" -m drv:///sample.drv/generic.ppd
# A default paper no locale has as its own, so the tests can tell the queue's from Qt's.
lpadmin -p "$queue" -o PageSize=Legal
cupsenable "$queue"
cupsaccept "$queue"
lpstat -p "$queue"

pdf_queue=tarnelle-pdf
pdf_ppd=
for candidate in /usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd \
                 /usr/share/cups/model/Generic-PDF_Printer-PDF.ppd; do
    [[ -f $candidate ]] && { pdf_ppd=$candidate; break; }
done
[[ -n $pdf_ppd ]] || { echo "no generic PDF printer PPD (cups-filters)" >&2; exit 1; }
lpadmin -p "$pdf_queue" -E -v "file://$pdf_output" -P "$pdf_ppd"
lpadmin -p "$pdf_queue" -o PageSize=Legal
cupsenable "$pdf_queue"
cupsaccept "$pdf_queue"
lpstat -p "$pdf_queue"

export TARNELLE_CUPS_QUEUE="$queue"
export TARNELLE_CUPS_OUTPUT="$output"
export TARNELLE_CUPS_PDF_QUEUE="$pdf_queue"
export TARNELLE_CUPS_PDF_OUTPUT="$pdf_output"
export TARNELLE_CUPS_PAGE_LOG="$root/log/page_log"
status=0
"${program[@]}" || status=$?
if [[ $status -ne 0 ]]; then
    echo "--- cupsd error log (tail)" >&2
    tail -n 60 "$root/log/error_log" >&2 || true
fi
exit $status
