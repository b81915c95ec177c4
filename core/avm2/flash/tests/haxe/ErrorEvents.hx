// The text and errorID that error events carry: the ioError of a URLLoader
// load of a missing file, of a Socket and of an XMLSocket whose peer refuses
// (the test plays the peers), and events built and cloned by the script.
import flash.events.ErrorEvent;
import flash.events.Event;
import flash.events.IOErrorEvent;
import flash.events.SecurityErrorEvent;
import flash.net.Socket;
import flash.net.URLLoader;
import flash.net.URLRequest;
import flash.net.XMLSocket;

class ErrorEvents {
    static function out(s:String) flash.Lib.trace(s);

    static function className(e:Dynamic):String return Type.getClassName(Type.getClass(e));

    // The event, then its clone: class, type, flags, text and id each.
    static function show(name:String, e:ErrorEvent) {
        out(name + " " + className(e) + " " + e.type + " [" + e.text + "] " + e.errorID + " " + e.bubbles + " "
            + e.cancelable);
        var c:ErrorEvent = cast e.clone();
        out(name + " clone " + className(c) + " " + c.type + " [" + c.text + "] " + c.errorID + " " + c.bubbles
            + " " + c.cancelable + " " + (c != e));
    }

    static var keep:Array<Dynamic> = [];

    static function main() {
        var u = new URLLoader();
        keep.push(u);
        u.addEventListener("ioError", function(e:IOErrorEvent) {
            show("load", e);
            out("load string " + e.toString());
        });
        u.load(new URLRequest("missing.txt"));

        var s = new Socket();
        keep.push(s);
        s.addEventListener("ioError", function(e:IOErrorEvent) show("socket", e));
        s.connect("refused.test", 1);

        var x = new XMLSocket();
        keep.push(x);
        x.addEventListener("ioError", function(e:IOErrorEvent) show("xml", e));
        x.connect("refused.test", 2);

        show("made", new ErrorEvent("error", true, true, "Error #3702: Context3D not available.", 3702));
        out("made string " + new ErrorEvent("error", true, false, "boom", 7).toString());
        show("security", new SecurityErrorEvent("securityError", false, true, "denied", 2048));
        out("security string " + new SecurityErrorEvent("securityError", false, false, "denied", 2048).toString());
        show("plain", new IOErrorEvent("ioError"));
        out("plain string " + new IOErrorEvent("ioError").toString());
    }
}
