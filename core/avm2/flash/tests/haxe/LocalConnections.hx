// LocalConnection between two players of one bus. The flashvar "role":
// "receiver" listens (and checks the name rules), "sender" sends to it;
// "unnetworked" runs where allowNetworking is "none".
import flash.events.AsyncErrorEvent;
import flash.events.StatusEvent;
import flash.net.LocalConnection;

class Client {
    public function new() {}
    public function greet(a:Dynamic, b:Dynamic, c:Dynamic) {
        flash.Lib.trace("greet " + a + " " + b.k + " " + c.length);
    }
    public function fails() {
        throw "failing callback";
    }
}

class LocalConnections {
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

    static var keep:Array<LocalConnection> = [];

    static function main() {
        var role:String = flash.Lib.current.loaderInfo.parameters.role;
        if (role == "receiver") receive() else if (role == "unnetworked") unnetworked() else send();
    }

    // allowNetworking "none": refused before anything is registered or queued.
    static function unnetworked() {
        var lc = new LocalConnection();
        for (what in ["connect", "send", "getLocal"]) {
            try {
                if (what == "connect") lc.connect("_x");
                else if (what == "send") lc.send("_x", "m");
                else flash.net.SharedObject.getLocal("n");
                out(what + " allowed");
            } catch (e:flash.errors.Error) {
                out(what + " threw " + e.errorID + " " + e.message);
            }
        }
        attempt("close", function() { lc.close(); return "ok"; });
    }

    static function receive() {
        var lc = new LocalConnection();
        keep.push(lc);
        out("client is itself " + (lc.client == lc) + " domain " + lc.domain);
        lc.client = new Client();
        lc.addEventListener(AsyncErrorEvent.ASYNC_ERROR, function(e:AsyncErrorEvent) {
            out("asyncError " + e.text);
        });
        attempt("connect _Chan", function() { lc.connect("_Chan"); return "ok"; });
        attempt("connect again", function() { lc.connect("other"); return "ok"; });
        var twin = new LocalConnection();
        keep.push(twin);
        attempt("twin _chan", function() { twin.connect("_chan"); return "ok"; });
        attempt("twin a:b", function() { twin.connect("a:b"); return "ok"; });
        attempt("twin empty", function() { twin.connect(""); return "ok"; });
        attempt("twin null", function() { twin.connect(null); return "ok"; });
        attempt("twin close", function() { twin.close(); return "ok"; });
        attempt("twin null client", function() { twin.client = null; return "ok"; });
        attempt("twin plain", function() { twin.connect("plain"); return "ok"; });
        twin.client = {named: function() out("named called")};
    }

    static function send() {
        var s = new LocalConnection();
        keep.push(s);
        s.addEventListener(StatusEvent.STATUS, function(e:StatusEvent) out("status " + e.code + " " + e.level));
        attempt("send", function() { s.send("_CHAN", "greet", 1, {k: "v"}, [1, 2, 3]); return "queued"; });
        attempt("send domain", function() { s.send("_chan", "domain"); return "queued"; });
        attempt("send Domain", function() { s.send("_chan", "Domain"); return "queued"; });
        attempt("send empty method", function() { s.send("_chan", ""); return "queued"; });
        attempt("send null method", function() { s.send("_chan", null); return "queued"; });
        attempt("send nobody", function() { s.send("nobody", "m"); return "queued"; });
        attempt("send full name", function() { s.send("test:plain", "named"); return "queued"; });
        attempt("send failing", function() { s.send("_chan", "fails"); return "queued"; });
        out("sent");
    }
}
