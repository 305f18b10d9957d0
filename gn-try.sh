#!/bin/bash
set -x
B=org.gnome.settings-daemon.plugins.media-keys
P=/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom0/
gsettings set $B custom-keybindings "['$P']"
gsettings set $B.custom-keybinding:$P name 'shot'
gsettings set $B.custom-keybinding:$P command "touch $PWD/gn-pressed"
gsettings set $B.custom-keybinding:$P binding '<Control>F4'
/usr/libexec/gsd-media-keys > gsd.log 2>&1 &
sleep 3
cat gsd.log
S=$(timeout 5 gdbus call --session -d org.gnome.Mutter.RemoteDesktop -o /org/gnome/Mutter/RemoteDesktop -m org.gnome.Mutter.RemoteDesktop.CreateSession | sed "s/.*'\(.*\)'.*/\1/")
echo session $S
timeout 5 gdbus call --session -d org.gnome.Mutter.RemoteDesktop -o $S -m org.gnome.Mutter.RemoteDesktop.Session.Start
for k in "29 true" "62 true" "62 false" "29 false"; do set -- $k; timeout 5 gdbus call --session -d org.gnome.Mutter.RemoteDesktop -o $S -m org.gnome.Mutter.RemoteDesktop.Session.NotifyKeyboardKeycode $1 $2; done
sleep 2
ls gn-pressed
timeout 5 gdbus call --session -d org.gnome.Shell -o /org/gnome/Shell/Introspect -m org.gnome.Shell.Introspect.GetWindows
kill %1
