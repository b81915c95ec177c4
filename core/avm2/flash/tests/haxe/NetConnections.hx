// The network events' classes, NetConnection's local and remoting states,
// headers and calls, and a gateway's replies reaching Responders in a later
// frame (the gateway's answer is the file the test wrote).
import flash.events.AsyncErrorEvent;
import flash.events.Event;
import flash.events.NetStatusEvent;
import flash.events.StatusEvent;
import flash.net.NetConnection;
import flash.net.Responder;

class NetConnections {
    static function out(s:String) flash.Lib.trace(s);

    static function attempt(what:String, f:Void->Dynamic) {
        try {
            out(what + " " + f());
        } catch (e:flash.errors.Error) {
            out(what + " threw " + e.errorID);
        } catch (e:Dynamic) {
            out(what + " threw " + e);
        }
    }

    static function info(i:Dynamic):String {
        var s = "";
        for (k in Reflect.fields(i)) s += k + "=" + Reflect.field(i, k) + ";";
        return s;
    }

    static function events() {
        var n = new NetStatusEvent("netStatus", false, false, {code: "c"});
        var c:NetStatusEvent = cast n.clone();
        out("netStatus " + n.type + " " + c.info.code + " " + (c.info == n.info));
        var s = new StatusEvent("status", false, false, "code", "level");
        var sc:StatusEvent = cast s.clone();
        out("status " + sc.code + " " + sc.level + " " + s.toString());
        var a = new AsyncErrorEvent("asyncError", false, false, "text", new flash.errors.Error("boom"));
        out("asyncError " + a.text + " " + a.error.message + " " + (Std.isOfType(a, flash.events.ErrorEvent)));
    }

    static function main() {
        events();
        var nc = new NetConnection();
        nc.addEventListener(NetStatusEvent.NET_STATUS, function(e:NetStatusEvent) {
            out("local event " + info(e.info) + " connected " + nc.connected + " " + Std.isOfType(e, NetStatusEvent));
        });
        out("fresh " + nc.connected + " " + nc.uri);
        attempt("fresh protocol", function() return nc.protocol);
        attempt("fresh call", function() { nc.call("x", null); return "queued"; });
        var deep:Dynamic = {};
        var c = deep;
        for (i in 0...3000) { c.c = {}; c = c.c; }
        attempt("fresh deep call", function() { nc.call("x", null, deep); return "queued"; });
        nc.addHeader("ignored", false, 1);
        nc.connect("rtmp://elsewhere/app");
        out("rtmp " + nc.connected + " " + nc.uri);
        nc.connect(null);
        out("local " + nc.connected + " " + nc.uri + " " + nc.protocol + " " + nc.connectedProxyType + " [" + nc.farID
            + "] " + nc.farNonce.length + " " + nc.usingTLS);
        nc.connect(null);
        out("again " + nc.connected);
        nc.call("dropped", null, 1);
        nc.close();
        out("closed " + nc.connected + " " + nc.uri);
        attempt("closed nearNonce", function() return nc.nearNonce);
        nc.close();

        var remote = new NetConnection();
        remote.addEventListener(NetStatusEvent.NET_STATUS, function(e:NetStatusEvent) {
            out("remote event " + info(e.info));
        });
        remote.connect("HTTPS://pennon.test/gateway");
        out("remote " + remote.connected + " " + remote.uri);
        attempt("remote protocol", function() return remote.protocol);
        remote.addHeader("Credentials", true, {userid: "u", password: "p"});
        remote.addHeader("credentials", false, "second");
        var frame = 0;
        var responder = new Responder(function(v:Dynamic) {
            out("result frame " + frame + " " + v.total + " " + v.items.length + " " + v.items[2] + " " + v.nested.ok);
        }, function(v:Dynamic) {
            out("status of add " + v);
        });
        remote.call("svc.add", responder, 1, "two", [3], 4.5);
        // Dropped at once: the call keeps it until the reply.
        remote.call("svc.fail", new Responder(function(v:Dynamic) out("unexpected result"), function(v:Dynamic) {
            out("status frame " + frame + " " + v.code + " " + v.level);
        }));
        remote.call("svc.note", null, null, true);
        remote.call("svc.silent", new Responder(function(v:Dynamic) out("silent result " + v)));
        remote.call("svc.throws", new Responder(function(v:Dynamic) { throw "thrown by the result"; }));
        out("queued in frame " + frame);
        flash.Lib.current.addEventListener(Event.ENTER_FRAME, function(_) {
            frame++;
            if (frame == 4) {
                remote.close();
                out("remote closed " + remote.uri);
            }
        });
    }
}
