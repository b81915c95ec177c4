package flash.display {
import flash.geom.Matrix;
// The library has no Shader class: the field takes any object.
public final class GraphicsShaderFill implements IGraphicsFill, IGraphicsData {
    public var shader:*;
    public var matrix:Matrix;
    public function GraphicsShaderFill(shader:* = null, matrix:Matrix = null) {
        this.shader = shader;
        this.matrix = matrix;
    }
}
}
