// BitmapData pixel operations, each summed as Adler-32 over the getPixels
// bytes of its result (and counts or flags where the member answers one), for
// the model in ../bitmap/pixel_model.py to reproduce.
import flash.display.BitmapData;
import flash.geom.ColorTransform;
import flash.geom.Point;
import flash.geom.Rectangle;
import flash.utils.ByteArray;

class BitmapPixels {
    static function out(s:String) flash.Lib.trace(s);

    static function adler(b:ByteArray):String {
        var s1 = 1, s2 = 0;
        b.position = 0;
        for (i in 0...b.length) {
            s1 = (s1 + b.readUnsignedByte()) % 65521;
            s2 = (s2 + s1) % 65521;
        }
        return StringTools.hex(s2, 4) + StringTools.hex(s1, 4);
    }

    static function sum(bd:BitmapData):String return adler(bd.getPixels(bd.rect));

    // The pattern every picture starts from: all four channels vary.
    static function pattern(w:Int, h:Int, transparent:Bool):BitmapData {
        var bd = new BitmapData(w, h, transparent, 0);
        for (y in 0...h)
            for (x in 0...w)
                bd.setPixel32(x, y, colour(x, y));
        return bd;
    }

    static function colour(x:Int, y:Int):UInt {
        var a = (x * 37 + y * 11 + 3) & 255;
        var r = (x * 13 + 7) & 255;
        var g = (y * 29 + 1) & 255;
        var b = (x * y * 7 + 5) & 255;
        return (a << 24) | (r << 16) | (g << 8) | b;
    }

    static function main() {
        // Every alpha with every channel value, through setPixel32 and back.
        for (transparent in [true, false]) {
            var grid = new BitmapData(256, 256, transparent, 0);
            for (a in 0...256)
                for (c in 0...256)
                    grid.setPixel32(c, a, (a << 24) | (c << 16) | ((255 - c) << 8) | (c ^ 0x5A));
            var reads = new ByteArray();
            for (a in 0...256)
                for (c in 0...256)
                    reads.writeUnsignedInt(grid.getPixel32(c, a));
            out("grid " + transparent + ": " + adler(reads) + " " + sum(grid));
        }
        var t = new BitmapData(4, 1, true, 0);
        t.setPixel32(0, 0, 0x80FF0000);
        t.setPixel32(1, 0, 0x00FF0000);
        t.setPixel32(2, 0, 0x01FFFFFF);
        t.setPixel(3, 0, 0x123456);
        out("pixels: " + StringTools.hex(t.getPixel32(0, 0), 8) + " " + StringTools.hex(t.getPixel32(1, 0), 8) + " "
            + StringTools.hex(t.getPixel32(2, 0), 8) + " " + StringTools.hex(t.getPixel(2, 0), 6) + " "
            + StringTools.hex(t.getPixel32(3, 0), 8) + " " + t.getPixel(-1, 0));

        // Regions: negative sizes, halves, NaN.
        var p = pattern(8, 4, true);
        out("regions: " + adler(p.getPixels(new Rectangle(2, 0, -2, 1))) + " "
            + adler(p.getPixels(new Rectangle(0.5, 0, 1.5, 1))) + " " + p.getPixels(new Rectangle(Math.NaN, 0, 4, 1)).length
            + " " + adler(p.getPixels(new Rectangle(6, 2, 10, 10))));

        var f = new BitmapData(16, 16, true, 0x80102030);
        f.fillRect(new Rectangle(5, 5, -5, -5), 0xFFFF0000);
        f.fillRect(new Rectangle(10.5, 2, 3.5, 4), 0x40FFFFFF);
        f.fillRect(new Rectangle(20, 3, -10, 1), 0xC0336699);
        out("fillRect: " + sum(f));

        // copyPixels: a transparent source onto an opaque target blends; onto
        // a transparent one it copies or, with mergeAlpha, blends.
        var src = pattern(16, 16, true);
        var onOpaque = new BitmapData(16, 16, false, 0x204060);
        onOpaque.copyPixels(src, new Rectangle(-5, 0, 10, 10), new Point(0, 0));
        var copied = new BitmapData(16, 16, true, 0x80808080);
        copied.copyPixels(src, new Rectangle(2, 3, 9, 7), new Point(5, 6));
        var merged = new BitmapData(16, 16, true, 0x80808080);
        merged.copyPixels(src, new Rectangle(0, 0, 16, 16), new Point(-3, 2), null, null, true);
        var withAlpha = new BitmapData(16, 16, true, 0x80808080);
        var alphas = pattern(16, 16, true);
        alphas.scroll(1, 1);
        withAlpha.copyPixels(src, new Rectangle(1, 1, 12, 12), new Point(2, 0), alphas, new Point(3, 2), false);
        var withAlphaMerged = new BitmapData(16, 16, false, 0x808080);
        withAlphaMerged.copyPixels(src, new Rectangle(0, 0, 12, 12), new Point(2, 2), alphas, null, true);
        out("copyPixels: " + sum(onOpaque) + " " + sum(copied) + " " + sum(merged) + " " + sum(withAlpha) + " "
            + sum(withAlphaMerged));

        var ct = pattern(16, 16, true);
        ct.colorTransform(new Rectangle(2, 2, 10, 10), new ColorTransform(0.5, 1.2, 1, 0.8, 10, -20, 5, 0));
        var ctNegative = pattern(16, 16, true);
        ctNegative.colorTransform(new Rectangle(5, 5, -5, -5), new ColorTransform(0, 0, 0, 1, 255, 0, 0, 0));
        var ctOpaque = pattern(16, 16, false);
        ctOpaque.colorTransform(ctOpaque.rect, new ColorTransform(1, 0.25, 2, 1, -30, 0, 0, 100));
        out("colorTransform: " + sum(ct) + " " + sum(ctNegative) + " " + sum(ctOpaque));

        var th = new BitmapData(16, 16, true, 0);
        var n1 = th.threshold(src, src.rect, new Point(0, 0), "<=", 0x80808080, 0xFF00FF00, 0xFFFFFFFF, true);
        var th2 = new BitmapData(16, 16, false, 0x112233);
        var n2 = th2.threshold(src, new Rectangle(2, 2, 8, 8), new Point(4, 4), "==", 0x00000000, 0x80FF0000, 0x0000FF00, false);
        var n3 = th2.threshold(src, src.rect, new Point(0, 0), "!=", 0x40000000, 0xFF0000FF, 0xF0000000, false);
        out("threshold: " + n1 + " " + sum(th) + " " + n2 + " " + n3 + " " + sum(th2));

        var pm = pattern(16, 16, true);
        var reds = [for (i in 0...10) (i * 20) << 16];
        var greens = [for (i in 0...256) ((255 - i) << 8) | 0x01000000];
        pm.paletteMap(src, new Rectangle(0, 0, 12, 12), new Point(2, 2), reds, greens, null, null);
        out("paletteMap: " + sum(pm));

        var mg = pattern(16, 16, true);
        mg.scroll(3, 5);
        mg.merge(src, new Rectangle(1, 1, 14, 14), new Point(0, 1), 128, 64, 300, 32);
        var mgOpaque = new BitmapData(16, 16, false, 0x804020);
        mgOpaque.merge(src, src.rect, new Point(0, 0), 256, 0, 100, 200);
        out("merge: " + sum(mg) + " " + sum(mgOpaque));

        var cc = pattern(16, 16, true);
        cc.copyChannel(src, new Rectangle(0, 0, 16, 16), new Point(1, 0), 1, 8);
        cc.copyChannel(src, new Rectangle(3, 3, 8, 8), new Point(0, 0), 4, 2);
        cc.copyChannel(src, new Rectangle(0, 0, 5, 5), new Point(10, 10), 3, 1);
        var ccOpaque = pattern(16, 16, false);
        ccOpaque.copyChannel(src, src.rect, new Point(0, 0), 8, 8);
        out("copyChannel: " + sum(cc) + " " + sum(ccOpaque));

        var noises = [];
        var nz = new BitmapData(8, 8, true, 0);
        nz.noise(7);
        noises.push(sum(nz));
        nz.noise(-3, 10, 200, 15, false);
        noises.push(sum(nz));
        nz.noise(5, 0, 255, 7, true);
        noises.push(sum(nz));
        nz.noise(1, 200, 100, 15);
        noises.push(sum(nz));
        var nzOpaque = new BitmapData(8, 8, false, 0);
        nzOpaque.noise(9, 0, 300, 8);
        noises.push(sum(nzOpaque));
        nzOpaque.noise(0x7FFFFFFF, 3, 250, 6);
        noises.push(sum(nzOpaque));
        out("noise: " + noises.join(" "));

        var sc = pattern(16, 16, true);
        sc.scroll(3, -2);
        var sc2 = pattern(16, 16, true);
        sc2.scroll(-5, 0);
        out("scroll: " + sum(sc) + " " + sum(sc2));

        var ff = new BitmapData(12, 12, true, 0xFF000000);
        ff.fillRect(new Rectangle(4, 0, 1, 12), 0xFFFFFFFF);
        ff.fillRect(new Rectangle(0, 6, 4, 1), 0xFFFFFFFF);
        ff.floodFill(1, 1, 0x8000FF00);
        ff.floodFill(10, 10, 0xFF0000FF);
        ff.floodFill(4, 4, 0xFFFFFFFF);
        out("floodFill: " + sum(ff));

        var ht = new BitmapData(8, 8, true, 0);
        ht.setPixel32(0, 0, 0x01FFFFFF);
        ht.setPixel32(5, 5, 0x80000000);
        var other = new BitmapData(4, 4, true, 0x90000000);
        out("hitTest: " + [
            ht.hitTest(new Point(10, 10), 0, new Point(10, 10)),
            ht.hitTest(new Point(10, 10), 0, new Point(11, 10)),
            ht.hitTest(new Point(0, 0), 0x81, new Point(5, 5)),
            ht.hitTest(new Point(0, 0), 0x80, new Rectangle(4, 4, 2, 2)),
            ht.hitTest(new Point(0, 0), 0x80, new Rectangle(6, 6, -2, -2)),
            ht.hitTest(new Point(0, 0), 0x81, new Rectangle(0, 0, 8, 8)),
            ht.hitTest(new Point(0, 0), 0x80, other, new Point(4, 4)),
            ht.hitTest(new Point(0, 0), 0x80, other, new Point(6, 6), 0x91),
            ht.hitTest(new Point(0, 0), 0x80, other, new Point(6, 6))
        ].join(" "));

        var bounds = pattern(16, 16, true);
        var r1 = bounds.getColorBoundsRect(0xFF000000, 0x00000000, false);
        out("colorBounds: " + r1.x + " " + r1.y + " " + r1.width + " " + r1.height);

        var pd = pattern(10, 10, true);
        var seed = pd.pixelDissolve(src, new Rectangle(0, 0, 10, 10), new Point(0, 0), 3, 40, 0);
        out("pixelDissolve: " + seed + " " + sum(pd));
    }
}
