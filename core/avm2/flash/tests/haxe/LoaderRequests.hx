// Loader.load with URLRequests of every shape, for the navigator to record:
// GET data appended to the URL, POST bodies and their content types, empty
// POSTs sent as GETs, repeated and foreign headers; then a method the
// request refuses, and a load while scripts may not use the network.
import flash.display.Loader;
import flash.net.URLRequest;
import flash.net.URLRequestHeader;
import flash.utils.ByteArray;

class LoaderRequests {
    static function send(url:String, method:String, data:Dynamic, ?contentType:String, ?headers:Array<Dynamic>) {
        var r = new URLRequest(url);
        r.method = method;
        if (data != null) r.data = data;
        if (contentType != null) r.contentType = contentType;
        if (headers != null) r.requestHeaders = cast headers;
        try {
            new Loader().load(r);
            flash.Lib.trace("sent " + url);
        } catch (e:flash.errors.Error) {
            flash.Lib.trace("refused " + url + " #" + e.errorID);
        }
    }

    static function navigate(r:URLRequest, ?window:String) {
        try {
            if (window == null) flash.Lib.getURL(r) else flash.Lib.getURL(r, window);
            flash.Lib.trace("navigated " + r.url);
        } catch (e:flash.errors.Error) {
            flash.Lib.trace("navigate refused #" + e.errorID);
        }
    }

    static function main() {
        var query = new URLRequest("http://x.test/p?a=1");
        query.data = "b=2";
        navigate(query, "_self");
        var posted = new URLRequest("http://x.test/q");
        posted.method = "POST";
        navigate(posted);
        navigate(new URLRequest("http://x.test/r"), "BLANK");
        try {
            (untyped __global__["flash.net.sendToURL"])(new URLRequest("http://x.test/s"));
            flash.Lib.trace("sendToURL returned");
        } catch (e:flash.errors.Error) {
            flash.Lib.trace("sendToURL refused #" + e.errorID);
        }
        send("a.swf?q=1", "GET", "x=1");
        send("b.swf", "get", "x=1");
        send("c.swf", "POST", null);
        send("d.swf", "POST", "");
        send("e.swf", "POST", "h\u00e9llo", "text/plain");
        var bytes = new ByteArray();
        bytes.writeByte(1);
        bytes.writeByte(0);
        bytes.writeByte(255);
        send("f.swf", "post", bytes);
        var plain:Dynamic = {name: "C", value: "no"};
        send("g.swf", "GET", null, null,
            [new URLRequestHeader("A", "1"), new URLRequestHeader("B", "2"), plain, new URLRequestHeader("A", "3")]);
        try {
            new URLRequest("h.swf").method = "PUT";
        } catch (e:flash.errors.Error) {
            flash.Lib.trace("method #" + e.errorID);
        }
        try {
            new Loader().load(new URLRequest(null));
        } catch (e:flash.errors.Error) {
            flash.Lib.trace("null url #" + e.errorID);
        }
    }
}
