// Sound, SoundChannel and SoundMixer on the fake clock: an embedded sound,
// a loaded MP3 with its ID3 tag and plays queued before it arrived, a Sound
// set from a ByteArray while its URL load still runs, the spectrum of a
// 1 kHz tone, and the edge rules of Sounds that never load.
import flash.events.Event;
import flash.events.ProgressEvent;
import flash.media.ID3Info;
import flash.media.Sound;
import flash.media.SoundChannel;
import flash.media.SoundMixer;
import flash.media.SoundTransform;
import flash.net.URLLoader;
import flash.net.URLRequest;
import flash.utils.ByteArray;

@:sound("embedded.mp3") class EmbeddedTone extends Sound {}

class Sounds {
    static var frame = 0;
    static var tagged:Sound;
    static var first:SoundChannel;
    static var second:SoundChannel;
    static var third:SoundChannel;
    static var mended:Sound;

    static function out(s:String) flash.Lib.trace(s);

    static function st(t:SoundTransform):String {
        return "volume " + t.volume + " ll " + t.leftToLeft + " lr " + t.leftToRight + " rl " + t.rightToLeft + " rr "
            + t.rightToRight;
    }

    static function id3(i:ID3Info):String {
        if (i == null) return "null";
        return "album " + i.album + " artist " + i.artist + " comment " + i.comment + " genre " + i.genre + " songName "
            + i.songName + " track " + i.track + " year " + i.year;
    }

    static function error(f:Void->Void):String {
        try {
            f();
        } catch (e:flash.errors.Error) {
            return Type.getClassName(Type.getClass(e)) + " " + e.errorID;
        }
        return "no error";
    }

    static function idle() {
        var s = new Sound();
        out("idle length " + s.length + " bytesTotal " + s.bytesTotal + " id3 " + s.id3);
        var waiting = s.play();
        var peak:Dynamic = untyped waiting.leftPeak;
        out("waiting peak " + untyped __typeof__(peak) + " position " + waiting.position + " "
            + st(waiting.soundTransform));
        var refused = 0;
        for (i in 0...40)
            if (s.play() == null) refused++;
        out("refused after 32 queued " + refused);
        out("null channel transform " + error(function() waiting.soundTransform = null));
        var b = new ByteArray();
        b.length = 4;
        b.position = 4;
        s.extract(b, 10.2);
        out("extract length " + b.length + " position " + b.position);
        b.position = 10;
        out("too few bytes " + error(function() s.loadCompressedDataFromByteArray(b, 100)) + " position "
            + b.position);
        out("null bytes " + error(function() s.loadCompressedDataFromByteArray(null, 0)));
        var pcm = new Sound();
        pcm.loadPCMFromByteArray(b, 1);
        out("load after pcm " + error(function() pcm.load(new URLRequest("tagged.mp3"))));
        var twice = new Sound(new URLRequest("nothing.mp3"));
        out("second load " + error(function() twice.load(new URLRequest("tagged.mp3"))));
    }

    static function mixer() {
        var b = new ByteArray();
        b.length = 10;
        b.position = 3;
        SoundMixer.computeSpectrum(b);
        out("spectrum of 10 bytes length " + b.length + " position " + b.position);
        b.length = 4096;
        SoundMixer.computeSpectrum(b, true);
        var nonzero = 0;
        for (i in 0...512)
            if (b.readFloat() != 0) nonzero++;
        out("silent fft length " + b.length + " nonzero " + nonzero);
        out("null spectrum " + error(function() SoundMixer.computeSpectrum(null)));
        out("null mixer transform " + error(function() SoundMixer.soundTransform = null));
        Reflect.setProperty(SoundMixer, "bufferTime", 2.9);
        out("bufferTime " + SoundMixer.bufferTime);
        out("mixer " + st(SoundMixer.soundTransform) + " fresh " + (SoundMixer.soundTransform != SoundMixer.soundTransform));
    }

    static function start() {
        idle();
        mixer();
        var e = new EmbeddedTone();
        out("embedded length " + Math.round(e.length) + " bytesTotal " + e.bytesTotal);
        var played = e.play();
        played.addEventListener("soundComplete", function(_) out("embedded soundComplete at " + frame));
        out("past the end " + (e.play(100000) == null));
        out("loops " + (e.play(0, -5) != null) + " " + (e.play(250, 3) != null));

        tagged = new Sound();
        for (t in ["open", "complete"])
            tagged.addEventListener(t, function(ev:Event) out("tagged " + ev.type + " length " + Math.round(tagged.length)));
        tagged.addEventListener("progress",
            function(ev:ProgressEvent) out("tagged progress " + ev.bytesLoaded + "/" + ev.bytesTotal));
        tagged.addEventListener("id3", function(_) out("tagged id3 " + id3(tagged.id3)));
        tagged.load(new URLRequest("tagged.mp3"));
        out("loading length " + tagged.length + " id3 " + tagged.id3);
        first = tagged.play(0, 0, new SoundTransform(0.5, -1));
        first.addEventListener("soundComplete", function(_) out("first soundComplete at " + frame + " position " + Math.round(first.position)));
        second = tagged.play();
        second.soundTransform = new SoundTransform(0.25);
        out("pending " + st(second.soundTransform));
        third = tagged.play();
        third.stop();

        var untagged = new Sound(new URLRequest("embedded.mp3"));
        untagged.addEventListener("id3", function(_) out("untagged id3 event"));
        untagged.addEventListener("complete", function(_) out("untagged id3 " + id3(untagged.id3)));

        var u = new URLLoader();
        u.dataFormat = flash.net.URLLoaderDataFormat.BINARY;
        u.addEventListener("complete", function(_) {
            var bytes:ByteArray = u.data;
            mended = new Sound();
            mended.addEventListener("complete", function(_) out("mended complete"));
            mended.addEventListener("progress",
                function(ev:ProgressEvent) out("mended progress " + ev.bytesLoaded + "/" + ev.bytesTotal));
            mended.addEventListener("id3", function(_) out("mended id3 " + id3(mended.id3)));
            mended.load(new URLRequest("tagged.mp3"));
            mended.loadCompressedDataFromByteArray(bytes, bytes.length);
            out("mended length " + Math.round(mended.length) + " position " + bytes.position);
        });
        u.load(new URLRequest("short.mp3"));
    }

    static function spectrum() {
        var w = new ByteArray();
        SoundMixer.computeSpectrum(w, false, 1);
        var left = [for (i in 0...256) w.readFloat()];
        var rightMax = 0.0;
        for (i in 0...256) rightMax = Math.max(rightMax, Math.abs(w.readFloat()));
        out("wave " + left[0] + " " + left[1] + " " + left[100] + " " + left[255] + " right max " + rightMax);
        var f = new ByteArray();
        SoundMixer.computeSpectrum(f, true);
        var best = 0;
        var bestValue = -1.0;
        for (i in 0...256) {
            var v = f.readFloat();
            if (v > bestValue) {
                bestValue = v;
                best = i;
            }
        }
        out("fft peak " + best + " " + bestValue);
    }

    static function tick(_) {
        frame++;
        switch (frame) {
            case 1:
                start();
            case 3:
                out("playing " + st(first.soundTransform) + " | " + st(second.soundTransform) + " | third position "
                    + third.position);
            case 20:
                var at = second.position;
                second.stop();
                out("second stopped at " + Math.round(at) + " reads " + Math.round(second.position));
            case 30:
                out("second still " + Math.round(second.position) + " first " + Math.round(first.position)
                    + " mended " + Math.round(mended.length));
                spectrum();
            case 31:
                SoundMixer.soundTransform = new SoundTransform(0.5);
                out("global " + st(SoundMixer.soundTransform));
            case 75:
                var c = new EmbeddedTone().play(0, 3);
                c.addEventListener("soundComplete", function(_) out("stopped sound completed"));
            case 76:
                SoundMixer.stopAll();
                out("stopAll");
            case 90:
                out("done");
        }
    }

    static function main() {
        flash.Lib.current.addEventListener("enterFrame", tick);
    }
}
