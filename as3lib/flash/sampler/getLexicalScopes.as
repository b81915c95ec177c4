package flash.sampler {
import __pennon__.stub_method;
public function getLexicalScopes(obj:Function):Array {
    stub_method("flash.sampler", "getLexicalScopes");
    return null;
}
}
