// The picture library's only code: the pictures themselves are resources
// attached to the library by the build.
namespace vorlan {
int PictureStoreVersion() { return 1; }
}  // namespace vorlan
