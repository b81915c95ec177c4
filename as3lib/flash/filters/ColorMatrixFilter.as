package flash.filters {
// The render filter reads _matrix, the first slot.
public final class ColorMatrixFilter extends BitmapFilter {
    private var _matrix:Array;
    public function ColorMatrixFilter(matrix:Array = null) {
        super();
        if (matrix != null) this.matrix = matrix;
        else _matrix = [1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0];
    }
    public function get matrix():Array {
        var m:Array = [];
        for (var i:int = 0; i < _matrix.length; i++) m[i] = _matrix[i];
        return m;
    }
    public function set matrix(value:Array):void {
        var m:Array = [];
        for (var i:int = 0; i < value.length; i++) m[i] = Number(value[i]);
        _matrix = m;
    }
    override public function clone():BitmapFilter {
        return new ColorMatrixFilter(_matrix);
    }
}
}
