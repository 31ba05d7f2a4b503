#pragma once

// Names and addresses of the product, kept together in one place.
namespace ProductInfo {

inline constexpr char kProductTitle[] = "Ovinta";
inline constexpr char kOrganization[] = "Brevmark";
inline constexpr char kSettingsApplication[] = "Brevmark";
inline constexpr char kSettingsGroup[] = "Ovinta";

inline constexpr char kSupportAddress[] = "support@brevmark.example";
inline constexpr char kHomePage[] = "https://brevmark.example/ovinta";
inline constexpr char kContactPage[] = "https://brevmark.example/contact";
inline constexpr char kFrameworkDownloadPage[] =
    "https://dotnet.microsoft.com/download/dotnet-framework";

}  // namespace ProductInfo
