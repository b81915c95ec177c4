// Loads LoaderChild.swf by URL, then the pictures by URL, then the child's
// own bytes through loadBytes, and unloads the child with unloadAndStop.
import flash.display.Bitmap;
import flash.display.Loader;
import flash.display.LoaderInfo;
import flash.display.Sprite;
import flash.events.Event;
import flash.events.IOErrorEvent;
import flash.events.ProgressEvent;
import flash.net.URLRequest;
import flash.utils.ByteArray;

class LoaderEvents {
    static var root:Sprite;
    static var child:Loader;
    static var pictures = ["pic.png", "pic.jpg", "pic.gif"];

    static function fresh(l:Loader) {
        var i = l.contentLoaderInfo;
        flash.Lib.trace("fresh loaded " + i.bytesLoaded + " total " + i.bytesTotal + " url " + i.url + " content " + i.content
            + " type " + i.contentType + " loader " + (i.loader == l));
        for (f in ["swfVersion", "frameRate", "width", "height", "actionScriptVersion", "sameDomain"]) {
            try {
                Reflect.getProperty(i, f);
                flash.Lib.trace(f + " answered");
            } catch (e:flash.errors.Error) {
                flash.Lib.trace(f + " #" + e.errorID);
            }
        }
    }

    static function listen(name:String, l:Loader, done:LoaderInfo->Void) {
        var i = l.contentLoaderInfo;
        var progressed = false;
        for (t in ["open", "init", "unload"])
            i.addEventListener(t, function(e:Event) flash.Lib.trace(name + " " + e.type));
        i.addEventListener(ProgressEvent.PROGRESS, function(e:ProgressEvent) {
            if (!progressed) flash.Lib.trace(name + " progress");
            progressed = true;
        });
        i.addEventListener(IOErrorEvent.IO_ERROR, function(e:IOErrorEvent) flash.Lib.trace(name + " ioError"));
        i.addEventListener(Event.COMPLETE, function(e:Event) {
            flash.Lib.trace(name + " complete type " + i.contentType + " loaded " + (i.bytesLoaded == i.bytesTotal)
                + " total " + (i.bytesTotal > 0) + " content " + (l.content != null) + " child " + (l.numChildren == 1
                && l.getChildAt(0) == l.content));
            done(i);
        });
    }

    static function swfBytes(name:String, i:LoaderInfo) {
        var b = i.bytes;
        b.endian = flash.utils.Endian.LITTLE_ENDIAN;
        b.position = 4;
        var length = b.readUnsignedInt();
        flash.Lib.trace(name + " bytes " + String.fromCharCode(b[0]) + String.fromCharCode(b[1]) + String.fromCharCode(b[2]) + " version " + b[3] + " length "
            + (length == b.length) + " swfVersion " + i.swfVersion + " as " + i.actionScriptVersion + " size "
            + i.width + "x" + i.height);
        b.position = 0;
        return b;
    }

    static function nextPicture() {
        if (pictures.length == 0) return bytesLoad();
        var file = pictures.shift();
        var l = new Loader();
        listen(file, l, function(i) {
            var bitmap = Std.downcast(l.content, Bitmap);
            flash.Lib.trace(file + " bitmap " + (bitmap != null) + " " + bitmap.width + "x" + bitmap.height);
            var data = bitmap.bitmapData;
            flash.Lib.trace(file + " bitmapData " + (data != null) + " " + data.width + "x" + data.height + " kept "
                + (bitmap.bitmapData == data) + " pixel " + StringTools.hex(data.getPixel32(0, 0), 8));
            try {
                root.addChild(l.content);
                flash.Lib.trace(file + " content moved " + (bitmap.parent == root));
                root.removeChild(bitmap);
            } catch (e:flash.errors.Error) {
                flash.Lib.trace(file + " content moved #" + e.errorID);
            }
            bitmap.bitmapData = null;
            flash.Lib.trace(file + " cleared " + bitmap.bitmapData + " " + bitmap.width + "x" + bitmap.height);
            nextPicture();
        });
        root.addChild(l);
        l.load(new URLRequest(file));
    }

    // The pictures again, from the movie's own resources through loadBytes.
    static var pictureBytes = ["png", "jpg", "gif"];

    static function nextPictureBytes() {
        if (pictureBytes.length == 0) return childStop();
        var name = pictureBytes.shift();
        var l = new Loader();
        listen(name + " bytes", l, function(i) {
            var bitmap = Std.downcast(l.content, Bitmap);
            flash.Lib.trace(name + " bytes bitmap " + (bitmap != null) + " " + bitmap.width + "x" + bitmap.height);
            nextPictureBytes();
        });
        var bytes = new ByteArray();
        var list = name == "png" ? PicBytes.png : name == "jpg" ? PicBytes.jpg : PicBytes.gif;
        for (b in list) bytes.writeByte(b);
        l.loadBytes(bytes);
    }

    static function bytesLoad() {
        var l = new Loader();
        listen("bytes", l, function(i) {
            flash.Lib.trace("bytes url ends " + (i.url.indexOf("/[[DYNAMIC]]/1") == i.url.length - 14));
            l.unloadAndStop();
            nextPictureBytes();
        });
        l.loadBytes(swfBytes("child", child.contentLoaderInfo), apart());
    }

    static function childStop() {
        var childTimer:Dynamic = (untyped child.content.getChildAt(0)).timer;
        flash.Lib.trace("child timer running " + childTimer.running);
        flash.Lib.trace("child unloadAndStop");
        child.unloadAndStop();
        flash.Lib.trace("child timer running " + childTimer.running);
        flash.Lib.trace("child after " + child.numChildren + " " + child.content + " " + child.contentLoaderInfo.contentType);
    }

    // A haxe movie carries its own runtime classes (flash.Boot, flash.Lib):
    // loaded under this movie's domain it would take this movie's instead.
    static function apart() {
        return new flash.system.LoaderContext(false, new flash.system.ApplicationDomain());
    }

    static function main() {
        root = flash.Lib.current;
        child = new Loader();
        fresh(child);
        try {
            child.addChild(new Sprite());
        } catch (e:flash.errors.Error) {
            flash.Lib.trace("addChild #" + e.errorID);
        }
        try {
            child.load(null);
        } catch (e:flash.errors.Error) {
            flash.Lib.trace("load null #" + e.errorID);
        }
        listen("child", child, function(i) {
            flash.Lib.trace("child loaderInfo is the Loader's " + (child.content.loaderInfo == i));
            nextPicture();
        });
        // Closed before anything came: it hears nothing; unloaded empty: no "unload".
        var closed = new Loader();
        listen("closed", closed, function(i) {});
        closed.load(new URLRequest("LoaderChild.swf"), apart());
        closed.close();
        var empty = new Loader();
        listen("empty", empty, function(i) {});
        empty.unload();
        empty.unloadAndStop();
        root.addChild(child);
        child.load(new URLRequest("LoaderChild.swf"), apart());
        flash.Lib.trace("load returned");
    }
}
