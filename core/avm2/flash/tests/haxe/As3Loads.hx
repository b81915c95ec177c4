// URLLoader text, binary and variables, by GET and by POST with a header of
// its own, against the navigator tests' live server by relative URLs, and
// two NetConnection calls to its AMF0 gateway (an absolute URL, the
// "gateway" parameter: remoting takes nothing else). One line per answer.
import flash.events.Event;
import flash.events.IOErrorEvent;
import flash.events.NetStatusEvent;
import flash.net.NetConnection;
import flash.net.ObjectEncoding;
import flash.net.Responder;
import flash.net.URLLoader;
import flash.net.URLLoaderDataFormat;
import flash.net.URLRequest;
import flash.net.URLRequestHeader;
import flash.net.URLRequestMethod;
import flash.net.URLVariables;
import flash.utils.ByteArray;

class As3Loads {
    static function out(s:String) flash.Lib.trace(s);

    static function shown(data:Dynamic):String {
        if (Std.isOfType(data, ByteArray)) {
            var b:ByteArray = data;
            var s = "bytes " + b.length + ":";
            for (i in 0...b.length) s += " " + b[i];
            return s;
        }
        if (Std.isOfType(data, URLVariables)) {
            var names = Reflect.fields(data);
            names.sort(function(a, b) return a < b ? -1 : a > b ? 1 : 0);
            var s = "vars";
            for (k in names) s += " " + k + "=" + Reflect.field(data, k);
            return s;
        }
        return "text [" + data + "]";
    }

    static function load(name:String, r:URLRequest, format:URLLoaderDataFormat) {
        var u = new URLLoader();
        u.dataFormat = format;
        u.addEventListener(Event.COMPLETE, function(_) out(name + " " + shown(u.data)));
        u.addEventListener(IOErrorEvent.IO_ERROR, function(e:IOErrorEvent) out(name + " ioError " + e.text));
        u.load(r);
    }

    static function posted(path:String, data:Dynamic, probe:String, ?type:String):URLRequest {
        var r = new URLRequest(path);
        r.method = URLRequestMethod.POST;
        r.data = data;
        if (type != null) r.contentType = type;
        r.requestHeaders = [new URLRequestHeader("X-Pennon-Probe", probe)];
        return r;
    }

    static function main() {
        load("get-text", new URLRequest("/as3/load?as=text&n=1"), URLLoaderDataFormat.TEXT);
        load("get-binary", new URLRequest("/as3/load?as=binary&n=6"), URLLoaderDataFormat.BINARY);
        var query = new URLRequest("/as3/load");
        var v = new URLVariables();
        v.as = "variables";
        v.who = "Ada B";
        query.data = v;
        load("get-variables", query, URLLoaderDataFormat.VARIABLES);

        load("post-text", posted("/as3/load?as=text", "plain body \u00e9", "text-probe", "text/plain"),
            URLLoaderDataFormat.TEXT);
        var bytes = new ByteArray();
        for (b in [0, 1, 127, 128, 254, 255]) bytes.writeByte(b);
        load("post-binary", posted("/as3/load?as=binary", bytes, "binary-probe", "application/octet-stream"),
            URLLoaderDataFormat.BINARY);
        var form = new URLVariables();
        form.score = "120";
        form.name = "Ada & B";
        load("post-variables", posted("/as3/load?as=variables", form, "variables-probe"),
            URLLoaderDataFormat.VARIABLES);

        var nc = new NetConnection();
        nc.objectEncoding = ObjectEncoding.AMF0;
        nc.addEventListener(NetStatusEvent.NET_STATUS, function(e:NetStatusEvent) out("netStatus " + e.info.code));
        nc.connect(flash.Lib.current.loaderInfo.parameters.gateway);
        nc.call("math.add", new Responder(function(r:Dynamic) out("add result " + r), function(s:Dynamic) {
            out("add status " + s);
        }), 2, 3.5, [10, 20]);
        nc.call("greet.hello", new Responder(function(r:Dynamic) out("hello result " + r.greeting + " " + r.length),
            function(s:Dynamic) out("hello status " + s)), "Ada");
    }
}
