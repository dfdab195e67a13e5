#!/usr/bin/python3
"""Runs a program on a display and D-Bus buses of its own, with the desktop's system services mocked on them.

  run-with-mocks.py [--no-tray-host] [--emulator COMMAND] PROGRAM [ARGS...]

Starts an Xvfb of its own (never the display the caller has: the tests turn displays off), a private system bus
with logind and timedated from python3-dbusmock, and a private session bus with a notification daemon, a screen saver
and a tray host (an org.kde.StatusNotifierWatcher, which makes Qt's tray icon register itself over D-Bus). HOME,
XDG_CONFIG_HOME and XDG_RUNTIME_DIR point into a folder of its own, and the program runs as a copy there, so that
the settings file beside it is its own too. Then runs the program and ends it all, passing on its exit status. Run it
with Debian's /usr/bin/python3, which has dbus and dbusmock.

--no-tray-host leaves the tray host out, as on a desktop without a tray (stock GNOME, some Kylin sessions).
--emulator runs the program's copy through COMMAND (split as a shell would, e.g. "qemu-aarch64-static -L /"): a
program built for another processor, run under qemu-user.
"""
import os
import shlex
import shutil
import subprocess
import sys
import tempfile

import dbus
from dbusmock import DBusTestCase, MOCK_IFACE


def start_xvfb(log):
    """An Xvfb on a free display number, which it picks itself and tells through a pipe."""
    read, write = os.pipe()
    xvfb = subprocess.Popen(['Xvfb', '-displayfd', str(write), '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
                            pass_fds=[write], stdout=log, stderr=log)
    os.close(write)
    with os.fdopen(read) as pipe:
        number = pipe.readline().strip()
    if not number:
        xvfb.kill()
        raise RuntimeError('Xvfb did not start')
    return xvfb, ':' + number


def mock_object(service, path, interface, system_bus):
    daemon = DBusTestCase.spawn_server(service, path, interface, system_bus=system_bus, stdout=subprocess.DEVNULL)
    return daemon, DBusTestCase.get_dbus(system_bus).get_object(service, path)


def start_tray_host():
    """An org.kde.StatusNotifierWatcher with a host registered: Qt's tray icon then registers itself with it."""
    daemon, watcher = mock_object('org.kde.StatusNotifierWatcher', '/StatusNotifierWatcher',
                                  'org.kde.StatusNotifierWatcher', False)
    watcher.AddProperty('org.kde.StatusNotifierWatcher', 'IsStatusNotifierHostRegistered', True,
                        dbus_interface=MOCK_IFACE)
    watcher.AddProperty('org.kde.StatusNotifierWatcher', 'ProtocolVersion', dbus.Int32(0),
                        dbus_interface=MOCK_IFACE)
    watcher.AddProperty('org.kde.StatusNotifierWatcher', 'RegisteredStatusNotifierItems',
                        dbus.Array([], signature='s'), dbus_interface=MOCK_IFACE)
    watcher.AddMethod('org.kde.StatusNotifierWatcher', 'RegisterStatusNotifierItem', 's', '', '',
                      dbus_interface=MOCK_IFACE)
    watcher.AddMethod('org.kde.StatusNotifierWatcher', 'RegisterStatusNotifierHost', 's', '', '',
                      dbus_interface=MOCK_IFACE)
    return daemon


def main():
    args = sys.argv[1:]
    tray_host = True
    emulator = []
    while args and args[0] in ('--no-tray-host', '--emulator'):
        if args[0] == '--no-tray-host':
            tray_host = False
            args = args[1:]
        elif len(args) > 1:
            emulator = shlex.split(args[1])
            args = args[2:]
        else:
            args = []
    if not args:
        print(__doc__, file=sys.stderr)
        return 2
    home = tempfile.mkdtemp(prefix='tavro-qt-test-')
    processes = []
    try:
        with open(os.path.join(home, 'xvfb.log'), 'w') as log:
            xvfb, display = start_xvfb(log)
        processes.append(xvfb)
        os.environ['DISPLAY'] = display

        DBusTestCase.start_system_bus()
        DBusTestCase.start_session_bus()
        quiet = subprocess.DEVNULL
        for template in ('logind', 'timedated', 'notification_daemon'):
            daemon, _ = DBusTestCase.spawn_server_template(template, {}, stdout=quiet)
            processes.append(daemon)

        daemon, saver = mock_object('org.freedesktop.ScreenSaver', '/org/freedesktop/ScreenSaver',
                                    'org.freedesktop.ScreenSaver', False)
        processes.append(daemon)
        saver.AddMethod('org.freedesktop.ScreenSaver', 'SetActive', 'b', 'b', 'ret = args[0]',
                        dbus_interface=MOCK_IFACE)

        if tray_host:
            processes.append(start_tray_host())

        for name in ('config', 'runtime'):
            os.makedirs(os.path.join(home, name), mode=0o700)
        os.environ['HOME'] = home
        os.environ['XDG_CONFIG_HOME'] = os.path.join(home, 'config')
        os.environ['XDG_RUNTIME_DIR'] = os.path.join(home, 'runtime')
        # Music has somewhere to go without a sound card.
        with open(os.path.join(home, '.asoundrc'), 'w') as asound:
            asound.write('pcm.!default { type null }\nctl.!default { type hw card 0 }\n')
        os.environ.pop('SESSION_MANAGER', None)
        os.environ['QT_QPA_PLATFORM'] = 'xcb'
        # The program keeps its settings beside itself: a copy of its own keeps runs side by side apart.
        program = os.path.join(home, 'bin', os.path.basename(args[0]))
        os.makedirs(os.path.dirname(program))
        shutil.copy2(args[0], program)
        return subprocess.call(emulator + [program] + args[1:])
    finally:
        for p in reversed(processes):
            p.terminate()
        for p in processes:
            try:
                p.wait(timeout=5)
            except subprocess.TimeoutExpired:
                p.kill()
        DBusTestCase.tearDownClass()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == '__main__':
    sys.exit(main())
