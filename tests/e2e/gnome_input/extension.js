// Input through the compositor, and the compositor's own view of the
// windows, over the session bus: under XWayland, XTEST input reaches the X
// clients but neither activates nor passes the shell's shortcuts, and the X
// server knows nothing of what is painted.
'use strict';

const { Clutter, Gio, GLib, Meta, Shell } = imports.gi;
const Main = imports.ui.main;

const IFACE = `
<node>
  <interface name="org.byeolmuri.TestShell">
    <method name="Keys"><arg type="s" direction="in" name="combos"/></method>
    <method name="MoveTo"><arg type="i" direction="in"/><arg type="i" direction="in"/></method>
    <method name="Click"><arg type="i" direction="in"/><arg type="i" direction="in"/></method>
    <method name="Windows"><arg type="s" direction="out"/></method>
    <method name="Activate"><arg type="s" direction="in" name="xid"/><arg type="b" direction="out"/></method>
    <method name="Minimize"><arg type="s" direction="in" name="xid"/><arg type="b" direction="out"/></method>
    <method name="Move"><arg type="s" direction="in" name="xid"/><arg type="i" direction="in"/><arg type="i" direction="in"/><arg type="i" direction="in"/><arg type="i" direction="in"/><arg type="b" direction="out"/></method>
    <method name="WorkArea"><arg type="s" direction="out"/></method>
    <method name="Display"><arg type="s" direction="out"/></method>
    <method name="Screenshot"><arg type="s" direction="in" name="path"/><arg type="b" direction="out"/></method>
    <method name="Close"><arg type="s" direction="in" name="xid"/><arg type="b" direction="out"/></method>
    <method name="WatchFrames"/>
    <method name="Frames"><arg type="s" direction="out"/></method>
    <method name="Quit"/>
  </interface>
</node>`;

// Microseconds, the clock the virtual devices' events are stamped with.
function now() {
    return GLib.get_monotonic_time();
}

// The X window's id (mutter's description starts with it in hex), in
// decimal as xdotool gives it; 0 for a Wayland window.
function xidOf(win) {
    if (win.get_client_type() !== Meta.WindowClientType.X11)
        return 0;
    const m = /^0x[0-9a-f]+/i.exec(win.get_description() || '');
    return m ? Number(m[0]) : 0;
}

// By an id in decimal or in hex with 0x.
function windowOf(xid) {
    const want = Number(xid);
    const actor = global.get_window_actors().find(a => xidOf(a.get_meta_window()) === want);
    return actor ? actor.get_meta_window() : null;
}

// Painted: on the stage, and not wholly transparent (a map animation fades
// a window in from nothing).
function painted(actor) {
    return actor.mapped && actor.visible && actor.opacity > 0 && !actor.get_meta_window().minimized;
}

class TestShell {
    constructor() {
        const seat = Clutter.get_default_backend().get_default_seat();
        this._keyboard = seat.create_virtual_device(Clutter.InputDeviceType.KEYBOARD_DEVICE);
        this._pointer = seat.create_virtual_device(Clutter.InputDeviceType.POINTER_DEVICE);
        this._frames = [];
        this._paintId = 0;
    }

    destroy() {
        if (this._paintId)
            global.stage.disconnect(this._paintId);
        this._paintId = 0;
    }

    // "ctrl+p Escape alt+q": each combination pressed in order and let go in
    // reverse, as xdotool's key does.
    Keys(combos) {
        const names = { ctrl: 'Control_L', control: 'Control_L', shift: 'Shift_L', alt: 'Alt_L', super: 'Super_L' };
        for (const combo of combos.split(/\s+/).filter(c => c)) {
            const keyvals = combo.split('+').map(part => {
                const name = names[part.toLowerCase()] || part;
                const keyval = Clutter[`KEY_${name}`];
                if (keyval === undefined)
                    throw new Error(`no key "${part}"`);
                return keyval;
            });
            for (const k of keyvals)
                this._keyboard.notify_keyval(now(), k, Clutter.KeyState.PRESSED);
            for (const k of keyvals.reverse())
                this._keyboard.notify_keyval(now(), k, Clutter.KeyState.RELEASED);
        }
    }

    MoveTo(x, y) {
        this._pointer.notify_absolute_motion(now(), x, y);
    }

    Click(x, y) {
        this._pointer.notify_absolute_motion(now(), x, y);
        this._pointer.notify_button(now(), Clutter.BUTTON_PRIMARY, Clutter.ButtonState.PRESSED);
        this._pointer.notify_button(now(), Clutter.BUTTON_PRIMARY, Clutter.ButtonState.RELEASED);
    }

    // One line a window, bottom to top as the compositor stacks them:
    // xid pid x y w h (the frame) minimised focused painted layer.
    Windows() {
        if (Main.overview.visible)
            return 'overview';
        const focus = global.display.get_focus_window();
        return global.get_window_actors().map(actor => {
            const win = actor.get_meta_window();
            const r = win.get_frame_rect();
            return [xidOf(win), win.get_pid(), r.x, r.y, r.width, r.height,
                win.minimized ? 1 : 0, win === focus ? 1 : 0, painted(actor) ? 1 : 0,
                win.get_layer()].join(' ');
        }).join('\n');
    }

    Activate(xid) {
        const win = windowOf(xid);
        if (!win)
            return false;
        win.activate(global.get_current_time());
        return true;
    }

    Minimize(xid) {
        const win = windowOf(xid);
        if (!win)
            return false;
        win.minimize();
        return true;
    }

    // As with its close box.
    Close(xid) {
        const win = windowOf(xid);
        if (!win)
            return false;
        win.delete(global.get_current_time());
        return true;
    }

    // As the reader drags or resizes a window's frame.
    Move(xid, x, y, w, h) {
        const win = windowOf(xid);
        if (!win)
            return false;
        win.move_resize_frame(true, x, y, w, h);
        return true;
    }

    WorkArea() {
        const r = global.workspace_manager.get_active_workspace().get_work_area_for_monitor(
            global.display.get_primary_monitor());
        return `${r.x} ${r.y} ${r.width} ${r.height}`;
    }

    // XWayland's display, once mutter has started it.
    Display() {
        return GLib.getenv('DISPLAY') || '';
    }

    ScreenshotAsync([path], invocation) {
        const file = Gio.File.new_for_path(path);
        const stream = file.replace(null, false, Gio.FileCreateFlags.NONE, null);
        new Shell.Screenshot().screenshot(false, stream, (shot, result) => {
            let ok = false;
            try {
                shot.screenshot_finish(result);
                ok = true;
            } catch (e) {
                logError(e, 'screenshot');
            }
            stream.close(null);
            invocation.return_value(new GLib.Variant('(b)', [ok]));
        });
    }

    // From now on, each frame the stage paints is noted with the windows in
    // it: "ms pid:xid:opacity ..." (milliseconds of the monotonic clock).
    WatchFrames() {
        this._frames = [];
        if (this._paintId)
            return;
        this._paintId = global.stage.connect('after-paint', () => {
            const shown = global.get_window_actors().filter(painted).map(a => {
                const win = a.get_meta_window();
                return `${win.get_pid()}:${xidOf(win)}:${a.opacity}`;
            });
            this._frames.push(`${Math.round(GLib.get_monotonic_time() / 1000)} ${shown.join(' ')}`.trim());
        });
    }

    Frames() {
        return this._frames.join('\n');
    }

    // The shell's own way out: a signal makes it crash on its way down.
    Quit() {
        GLib.idle_add(GLib.PRIORITY_DEFAULT, () => {
            global.context.terminate();
            return GLib.SOURCE_REMOVE;
        });
    }
}

class Extension {
    enable() {
        // A session starts in the overview, where the reader would pick the
        // book; started from outside, the book's windows must be in view.
        if (Main.layoutManager._startingUp) {
            this._startupId = Main.layoutManager.connect('startup-complete', () => {
                Main.layoutManager.disconnect(this._startupId);
                this._startupId = 0;
                Main.overview.hide();
            });
        }
        this._impl = new TestShell();
        this._object = Gio.DBusExportedObject.wrapJSObject(IFACE, this._impl);
        this._object.export(Gio.DBus.session, '/org/byeolmuri/TestShell');
        this._name = Gio.bus_own_name_on_connection(Gio.DBus.session, 'org.byeolmuri.TestShell',
            Gio.BusNameOwnerFlags.NONE, null, null);
    }

    disable() {
        if (this._startupId)
            Main.layoutManager.disconnect(this._startupId);
        this._startupId = 0;
        Gio.bus_unown_name(this._name);
        this._object.unexport();
        this._impl.destroy();
        this._impl = null;
    }
}

function init() {
    return new Extension();
}
