package flash.display {
// Graphics.drawGraphicsData reads the fields by position: keep their order.
public final class GraphicsTrianglePath implements IGraphicsPath, IGraphicsData {
    private var _culling:String;
    public var indices:Vector.<int>;
    public var uvtData:Vector.<Number>;
    public var vertices:Vector.<Number>;
    public function GraphicsTrianglePath(vertices:Vector.<Number> = null, indices:Vector.<int> = null,
                                         uvtData:Vector.<Number> = null, culling:String = "none") {
        this.vertices = vertices;
        this.indices = indices;
        this.uvtData = uvtData;
        this._culling = culling;
    }
    public function get culling():String {
        return this._culling;
    }
    public function set culling(value:String):void {
        this._culling = value;
    }
}
}
