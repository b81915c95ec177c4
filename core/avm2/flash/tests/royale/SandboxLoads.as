package {
import flash.display.Bitmap;
import flash.display.BitmapData;
import flash.display.Loader;
import flash.display.LoaderInfo;
import flash.display.Sprite;
import flash.events.Event;
import flash.events.IOErrorEvent;
import flash.events.NetStatusEvent;
import flash.events.SecurityErrorEvent;
import flash.events.ProgressEvent;
import flash.media.Sound;
import flash.media.SoundLoaderContext;
import flash.media.SoundMixer;
import flash.media.Video;
import flash.net.NetConnection;
import flash.net.NetStream;
import flash.net.Responder;
import flash.net.Socket;
import flash.net.URLLoader;
import flash.net.URLRequest;
import flash.net.URLStream;
import flash.system.ApplicationDomain;
import flash.system.LoaderContext;
import flash.system.Security;
import flash.utils.ByteArray;
// Loads what its parameters name and tells what each load and socket heard
// ("allow": a domain it lets in by Security.allowDomain first):
// "loads" (URLs apart by "|", each read by a URLLoader, the last also by a
// URLStream), "policy" (a policy file to name first) and "sockets"
// ("host:port" pairs apart by "|", each sent "ping" once connected) and
// "image" (a picture loaded by a Loader, with the LoaderContext's
// checkPolicyFile when "check" is "true", then drawn into a BitmapData and
// its own BitmapData asked for), "sound" (an MP3 loaded with the
// SoundLoaderContext's checkPolicyFile when "check" is "true", then played,
// SoundMixer asked whether sounds are inaccessible and for the spectrum),
// "video" (a NetStream played in a Video, with its checkPolicyFile when
// "check" is "true"; a few frames after its metadata drawn, and SoundMixer
// asked as for "sound"), "gateway" (a NetConnection's call there, its
// netStatus codes told) and "child" (a movie loaded by a Loader, into the
// movie's own application domain when "shared" is "true"; once it ran, its
// content and bytes asked for, it drawn, and the LoaderInfo's sameDomain,
// parentAllowsChild and childAllowsParent told).
public class SandboxLoads extends Sprite {
    private var kept:Array = [];
    public function SandboxLoads() {
        var p:Object = loaderInfo.parameters;
        trace("sandbox " + Security.sandboxType);
        if (p.policy) Security.loadPolicyFile(p.policy);
        if (p.allow) Security.allowDomain(p.allow);
        var loads:Array = p.loads ? String(p.loads).split("|") : [];
        for (var i:int = 0; i < loads.length; i++) load(loads[i]);
        if (loads.length > 0) stream(loads[loads.length - 1]);
        var sockets:Array = p.sockets ? String(p.sockets).split("|") : [];
        for (var j:int = 0; j < sockets.length; j++) connect(sockets[j]);
        if (p.image) picture(p.image, p.check == "true");
        if (p.sound) sound(p.sound, p.check == "true");
        if (p.video) video(p.video, p.check == "true");
        if (p.gateway) remoting(p.gateway);
        if (p.child) child(p.child, p.shared == "true");
    }
    // Calls `then` once `frames` frames went by.
    private function after(frames:int, then:Function):void {
        var left:int = frames;
        var tick:Function = function(e:Event):void {
            if (--left > 0) return;
            removeEventListener(Event.ENTER_FRAME, tick);
            then();
        };
        addEventListener(Event.ENTER_FRAME, tick);
    }
    private function child(url:String, shared:Boolean):void {
        var loader:Loader = new Loader();
        addChild(loader);
        loader.contentLoaderInfo.addEventListener(Event.COMPLETE, function(e:Event):void {
            after(3, function():void {
                var info:LoaderInfo = loader.contentLoaderInfo;
                trace("child " + url + " sameDomain " + info.sameDomain + " parentAllowsChild " +
                      info.parentAllowsChild + " childAllowsParent " + info.childAllowsParent);
                try {
                    trace("child " + url + " content " + (loader.content != null));
                } catch (err:SecurityError) {
                    trace("child " + url + " content threw " + err.errorID);
                }
                try {
                    trace("child " + url + " bytes " + (info.bytes.length > 0));
                } catch (err:SecurityError) {
                    trace("child " + url + " bytes threw " + err.errorID);
                }
                var into:BitmapData = new BitmapData(4, 4, true, 0);
                try {
                    into.draw(loader);
                    trace("child " + url + " drawn " + into.getPixel32(1, 1).toString(16));
                } catch (err:SecurityError) {
                    trace("child " + url + " draw threw " + err.errorID + " " + err.message);
                }
            });
        });
        loader.contentLoaderInfo.addEventListener(IOErrorEvent.IO_ERROR, function(e:IOErrorEvent):void {
            trace("child " + url + " ioError " + e.errorID);
        });
        loader.load(new URLRequest(url), shared ? new LoaderContext(false, ApplicationDomain.currentDomain) : null);
    }
    private function sound(url:String, check:Boolean):void {
        var s:Sound = new Sound();
        kept.push(s);
        s.addEventListener(Event.COMPLETE, function(e:Event):void {
            kept.push(s.play());
            trace("sound " + url + " inaccessible " + SoundMixer.areSoundsInaccessible());
            try {
                var bytes:ByteArray = new ByteArray();
                SoundMixer.computeSpectrum(bytes);
                trace("sound " + url + " spectrum " + bytes.length);
            } catch (err:SecurityError) {
                trace("sound " + url + " spectrum threw " + err.errorID + " " + err.message);
            }
        });
        s.addEventListener(IOErrorEvent.IO_ERROR, function(e:IOErrorEvent):void {
            trace("sound " + url + " ioError " + e.errorID);
        });
        s.load(new URLRequest(url), new SoundLoaderContext(1000, check));
    }
    private function video(url:String, check:Boolean):void {
        var nc:NetConnection = new NetConnection();
        nc.connect(null);
        var ns:NetStream = new NetStream(nc);
        var v:Video = new Video(4, 4);
        var told:Boolean = false;
        ns.client = {onMetaData: function(info:Object):void {
            if (told) return;
            told = true;
            after(5, function():void {
                var into:BitmapData = new BitmapData(4, 4, true, 0);
                try {
                    into.draw(v);
                    trace("video " + url + " drawn");
                } catch (err:SecurityError) {
                    trace("video " + url + " draw threw " + err.errorID);
                }
                trace("video " + url + " inaccessible " + SoundMixer.areSoundsInaccessible());
                try {
                    SoundMixer.computeSpectrum(new ByteArray());
                    trace("video " + url + " spectrum read");
                } catch (err:SecurityError) {
                    trace("video " + url + " spectrum threw " + err.errorID);
                }
            });
        }};
        ns.addEventListener(NetStatusEvent.NET_STATUS, function(e:NetStatusEvent):void {});
        ns.checkPolicyFile = check;
        v.attachNetStream(ns);
        kept.push(nc, ns, v);
        ns.play(url);
    }
    private function remoting(url:String):void {
        var nc:NetConnection = new NetConnection();
        kept.push(nc);
        nc.addEventListener(NetStatusEvent.NET_STATUS, function(e:NetStatusEvent):void {
            trace("gateway " + url + " netStatus " + e.info.code + " " + e.info.level);
        });
        nc.connect(url);
        nc.call("echo", new Responder(function(r:Object):void {
            trace("gateway " + url + " result " + r);
        }, function(f:Object):void {
            trace("gateway " + url + " fault");
        }), "hi");
    }
    private function picture(url:String, check:Boolean):void {
        var loader:Loader = new Loader();
        kept.push(loader);
        loader.contentLoaderInfo.addEventListener(Event.COMPLETE, function(e:Event):void {
            var into:BitmapData = new BitmapData(4, 4, true, 0);
            try {
                into.draw(loader);
                trace("image " + url + " drawn " + into.getPixel32(0, 0).toString(16));
            } catch (err:SecurityError) {
                trace("image " + url + " draw threw " + err.errorID);
            }
            try {
                var own:BitmapData = Bitmap(loader.content).bitmapData;
                trace("image " + url + " bitmapData readable");
            } catch (err:SecurityError) {
                trace("image " + url + " bitmapData threw " + err.errorID);
            }
        });
        loader.contentLoaderInfo.addEventListener(IOErrorEvent.IO_ERROR, function(e:IOErrorEvent):void {
            trace("image " + url + " ioError " + e.errorID);
        });
        loader.load(new URLRequest(url), new LoaderContext(check));
    }
    private function load(url:String):void {
        var loader:URLLoader = new URLLoader();
        kept.push(loader);
        loader.addEventListener(Event.COMPLETE, function(e:Event):void {
            trace("load " + url + " complete " + loader.data);
        });
        loader.addEventListener(IOErrorEvent.IO_ERROR, function(e:IOErrorEvent):void {
            trace("load " + url + " ioError " + e.errorID);
        });
        loader.addEventListener(SecurityErrorEvent.SECURITY_ERROR, function(e:SecurityErrorEvent):void {
            trace("load " + url + " securityError " + e.errorID + " " + e.text);
        });
        loader.load(new URLRequest(url));
    }
    private function stream(url:String):void {
        var s:URLStream = new URLStream();
        kept.push(s);
        s.addEventListener(Event.COMPLETE, function(e:Event):void {
            trace("stream " + url + " complete " + s.readUTFBytes(s.bytesAvailable));
        });
        s.addEventListener(SecurityErrorEvent.SECURITY_ERROR, function(e:SecurityErrorEvent):void {
            trace("stream " + url + " securityError " + e.errorID);
        });
        s.load(new URLRequest(url));
    }
    private function connect(where:String):void {
        var parts:Array = where.split(":");
        var socket:Socket = new Socket();
        kept.push(socket);
        socket.addEventListener(Event.CONNECT, function(e:Event):void {
            trace("socket " + where + " connect");
            socket.writeUTFBytes("ping");
            socket.flush();
        });
        socket.addEventListener(ProgressEvent.SOCKET_DATA, function(e:ProgressEvent):void {
            trace("socket " + where + " data " + socket.readUTFBytes(socket.bytesAvailable));
        });
        socket.addEventListener(IOErrorEvent.IO_ERROR, function(e:IOErrorEvent):void {
            trace("socket " + where + " ioError " + e.errorID);
        });
        socket.addEventListener(SecurityErrorEvent.SECURITY_ERROR, function(e:SecurityErrorEvent):void {
            trace("socket " + where + " securityError " + e.errorID + " " + e.text);
        });
        socket.connect(parts[0], int(parts[1]));
    }
}
}
