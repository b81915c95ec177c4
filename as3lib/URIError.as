package {
public dynamic class URIError extends Error {
    public function URIError(message:* = "", id:* = 0) {
        super(message, id);
        this.name = "URIError";
    }
    URIError.prototype.name = "URIError";
    public static const length:int = 1;
}
}
