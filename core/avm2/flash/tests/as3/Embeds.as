package {
import embeds.Blob;
import embeds.Dot;
import embeds.Face;
import embeds.Tone;
import flash.display.BitmapData;
import flash.display.Sprite;
import flash.media.Sound;
import flash.text.Font;
import flash.utils.ByteArray;

// Classes bound by SymbolClass to binary data, a sound, a font and a
// bitmap, each made by `new`.
public class Embeds extends Sprite {
    public function Embeds() {
        var b:ByteArray = new Blob();
        var c:ByteArray = new Blob();
        c[0] = 0;
        trace("blob " + (b is ByteArray) + " " + b.length + " " + b.position + " " + b.readUTFBytes(6) + " " +
              b[6] + " " + b[9] + " " + (b[0] == 80) + " " + c.length);
        var s:Sound = new Tone();
        trace("sound " + (s is Sound) + " " + (s.length > 400 && s.length < 600));
        var f:Font = new Face();
        trace("font " + (f is Font) + " " + f.fontName + " " + f.fontType + " " + f.hasGlyphs("Hello") + " " +
              f.hasGlyphs("Q"));
        var d:BitmapData = new Dot();
        trace("bitmapdata " + d.width + "x" + d.height + " " + d.getPixel32(0, 0).toString(16) + " " +
              d.getPixel32(1, 0).toString(16));
    }
}
}
