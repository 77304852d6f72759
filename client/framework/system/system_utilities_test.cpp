#include "client/framework/system/system_utilities.h"

#include <sys/wait.h>

#include <fstream>

#include <gtest/gtest.h>

#include "client/framework/system/build_info.h"
#include "client/framework/system/display_identifier.h"

namespace orvanta {
namespace {

using system_facts::CpuTicks;

TEST(SystemFactsTest, OperatingSystemVersionFromOsReleaseAndKernel) {
  struct Case {
    const char* osRelease;
    const char* kernel;
    OperatingSystemVersion expected;
  };
  const Case cases[] = {
      {"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n",
       "6.1.0-18-amd64",
       {"Debian GNU/Linux", 12, 0, 0, "Version 12.0.0 (Build 6.1.0-18-amd64)"}},
      {"NAME=Ubuntu\nVERSION_ID='22.04.3'\n",
       "5.15.0-91-generic\n",
       {"Ubuntu", 22, 4, 3, "Version 22.4.3 (Build 5.15.0-91-generic)"}},
      // A rolling release has no version; a part that is no number ends the reading.
      {"NAME=\"Arch Linux\"\n",
       "6.7.1-arch1-1",
       {"Arch Linux", 0, 0, 0, "Version 0.0.0 (Build 6.7.1-arch1-1)"}},
      {"NAME=Odd\nVERSION_ID=3.x.1\n", "", {"Odd", 3, 0, 0, "Version 3.0.0"}},
      {"VERSION_ID=99999999999\n", "k)", {"Linux", 0, 0, 0, "Version 0.0.0"}},
      {"", "", {"Linux", 0, 0, 0, "Version 0.0.0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.osRelease);
    EXPECT_EQ(system_facts::operatingSystemVersionFrom(c.osRelease, c.kernel), c.expected);
  }
}

TEST(SystemFactsTest, LocaleIdentifiersAndAdministrators) {
  EXPECT_EQ(system_facts::localeIdentifier("de_DE.UTF-8"), "de_DE");
  EXPECT_EQ(system_facts::localeIdentifier("sr_RS@latin"), "sr_RS");
  EXPECT_EQ(system_facts::localeIdentifier("pt-BR"), "pt-BR");
  for (const char* plain : {"", "C", "POSIX", "C.UTF-8", ".UTF-8"})
    EXPECT_EQ(system_facts::localeIdentifier(plain), std::nullopt) << plain;

  EXPECT_TRUE(system_facts::isAdministrator(0, {}));
  EXPECT_TRUE(system_facts::isAdministrator(1000, {"users", "sudo"}));
  EXPECT_TRUE(system_facts::isAdministrator(1000, {"admin"}));
  EXPECT_FALSE(system_facts::isAdministrator(1000, {"users", "sudoers", "wheel", "Admin"}));

  EXPECT_GE(SystemUtilities::processorCount(), 1);
  EXPECT_GT(SystemUtilities::physicalMemoryBytes(), uint64_t{1} << 20);
  EXPECT_FALSE(SystemUtilities::operatingSystemVersion().name.empty());
}

TEST(SystemFactsTest, ByteCountsInFileStyle) {
  struct Case {
    uint64_t bytes;
    const char* text;
  };
  const Case cases[] = {
      {0, "Zero KB"},          {1, "1 byte"},       {999, "999 bytes"},        {1000, "1 KB"},
      {1499, "1 KB"},          {999499, "999 KB"},  {999500, "1 MB"},          {1500000, "1.5 MB"},
      {12000000, "12 MB"},     {999950000, "1 GB"}, {12345678901, "12.35 GB"}, {500107862016, "500.11 GB"},
      {2000000000000, "2 TB"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(system_facts::formatByteCount(c.bytes), c.text) << c.bytes;
}

TEST(SystemFactsTest, CpuLoadSamplerMeasuresBetweenCallsAndSurvivesResets) {
  std::vector<CpuTicks> samples = {
      {100, 50, 1000, 5},  // first use: the previous sample
      {100, 50, 1000, 5},  // no activity at all
      {130, 60, 1060, 5},  // 40 of 100 ticks busy
      {10, 5, 20, 0},      // counters went backwards
      {40, 15, 80, 0},     // 40 of 100 again
  };
  std::size_t next = 0;
  system_facts::CpuLoadSampler sampler([&]() -> std::optional<CpuTicks> {
    if (next >= samples.size())
      return std::nullopt;
    return samples[next++];
  });
  EXPECT_EQ(sampler.usage(), 0);
  EXPECT_EQ(sampler.usage(), 40);
  EXPECT_EQ(sampler.usage(), 0);
  EXPECT_EQ(sampler.usage(), 40);
  EXPECT_EQ(sampler.usage(), 0);  // the source failed
}

TEST(SystemFactsTest, ParsesKernelTables) {
  auto ticks = system_facts::parseProcStat("cpu  4705 150 1120 16250 520 0 20 0 0 0\ncpu0 1 2 3 4\n");
  ASSERT_TRUE(ticks);
  EXPECT_EQ(ticks->user, 4705);
  EXPECT_EQ(ticks->nice, 150);
  EXPECT_EQ(ticks->system, 1120);
  EXPECT_EQ(ticks->idle, 16250);
  EXPECT_FALSE(system_facts::parseProcStat("intr 1 2 3\n"));

  EXPECT_EQ(system_facts::freeMemoryMBFromMeminfo("MemTotal:       16000000 kB\nMemFree:         1048576 "
                                                  "kB\nActive: 5 kB\nInactive:        2097152 kB\n"),
            3072);
  EXPECT_EQ(system_facts::freeMemoryMBFromMeminfo("MemFree: 1 kB\n"), std::nullopt);

  const char* route =
      "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
      "wlp2s0\t0001A8C0\t00000000\t0001\t0\t0\t600\t00FFFFFF\t0\t0\t0\n"
      "wlp2s0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n";
  EXPECT_EQ(system_facts::defaultRouteInterfaceIPv4(route), "wlp2s0");
  const char* ipv6Route =
      "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
      "00000000000000000000000000000000 "
      "ffffffff 00000001 00000000 00200200       lo\n"
      "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
      "fe800000000000000000000000000001 "
      "00000400 00000001 00000000 00450003   enp0s31f6\n";
  EXPECT_EQ(system_facts::defaultRouteInterfaceIPv6(ipv6Route), "enp0s31f6");
  EXPECT_EQ(system_facts::defaultRouteInterfaceIPv6(""), std::nullopt);
}

TEST(SystemFactsTest, StorageSummaryNamesVolumesAndSkipsTheProgramsOwn) {
  const std::string mounts =
      "/dev/nvme0n1p2 / ext4 rw 0 0\n"
      "proc /proc proc rw 0 0\n"
      "/dev/sdb1 /media/ana/My\\040Disk vfat rw 0 0\n"
      "/dev/sdc1 /run/media/ana/Installer iso9660 ro 0 0\n"
      "/dev/sdd1 /mnt/backup ext4 rw 0 0\n"
      "/dev/sde1 /media/ana/Empty vfat rw 0 0\n"
      "tmpfs /run tmpfs rw 0 0\n";
  auto points = system_facts::mountPointsFromMounts(mounts);
  EXPECT_EQ(points[2], "/media/ana/My Disk");
  EXPECT_EQ(system_facts::mountSourceFromMounts(mounts, "/"), "/dev/nvme0n1p2");

  auto usage = [](const std::filesystem::path& point) {
    if (point == "/media/ana/Empty")
      return DiskUsage{"Unknown", "Unknown", "Unknown", false};
    return DiskUsage{"1 GB", "2 GB", "3 GB", true};
  };
  auto summary =
      system_facts::summarizeStorage(points, "/run/media/ana/Installer/orvanta/bin/Orvanta", usage);
  EXPECT_EQ(summary, "<System> 2 GB used of 3 GB; <My Disk> 2 GB used of 3 GB; <backup> 2 GB used of 3 GB;");
  EXPECT_EQ(system_facts::summarizeStorage({"/proc", "/run"}, "/usr/bin/Orvanta", usage), "");
}

TEST(SystemFactsTest, DiskKindAndEncryptionFollowTheDeviceTree) {
  // A small sysfs: an SSD with a partition, a spinning disk, and a crypt device on the SSD under an LVM
  // volume.
  auto sysfs = std::filesystem::path(std::getenv("XDG_CACHE_HOME")) / "fake-sysfs";
  std::filesystem::remove_all(sysfs);
  auto device = [&](const std::string& path, std::optional<std::string> rotational) {
    std::filesystem::create_directories(sysfs / "devices" / path);
    if (rotational) {
      std::filesystem::create_directories(sysfs / "devices" / path / "queue");
      std::ofstream(sysfs / "devices" / path / "queue" / "rotational") << *rotational << "\n";
    }
  };
  auto number = [&](const std::string& numbers, const std::string& path) {
    std::filesystem::create_directories(sysfs / "dev" / "block");
    std::filesystem::create_directory_symlink(sysfs / "devices" / path, sysfs / "dev" / "block" / numbers);
  };
  device("nvme0n1", "0");
  device("nvme0n1/nvme0n1p2", std::nullopt);
  std::ofstream(sysfs / "devices" / "nvme0n1" / "nvme0n1p2" / "partition") << "2\n";
  device("sda", "1");
  device("dm-0", "0");
  std::filesystem::create_directories(sysfs / "devices" / "dm-0" / "dm");
  std::ofstream(sysfs / "devices" / "dm-0" / "dm" / "uuid") << "CRYPT-LUKS2-0123-luks\n";
  std::filesystem::create_directories(sysfs / "devices" / "dm-0" / "slaves");
  std::filesystem::create_directory_symlink(sysfs / "devices" / "nvme0n1" / "nvme0n1p2",
                                            sysfs / "devices" / "dm-0" / "slaves" / "nvme0n1p2");
  device("dm-1", "0");
  std::filesystem::create_directories(sysfs / "devices" / "dm-1" / "dm");
  std::ofstream(sysfs / "devices" / "dm-1" / "dm" / "uuid") << "LVM-abc\n";
  std::filesystem::create_directories(sysfs / "devices" / "dm-1" / "slaves");
  std::filesystem::create_directory_symlink(sysfs / "devices" / "dm-0",
                                            sysfs / "devices" / "dm-1" / "slaves" / "dm-0");
  number("259:2", "nvme0n1/nvme0n1p2");
  number("8:0", "sda");
  number("254:0", "dm-0");
  number("254:1", "dm-1");

  EXPECT_EQ(system_facts::diskTypeOfDevice(sysfs, 259, 2), "SSD");
  EXPECT_EQ(system_facts::diskTypeOfDevice(sysfs, 8, 0), "HDD");
  EXPECT_EQ(system_facts::diskTypeOfDevice(sysfs, 254, 1), "SSD");
  EXPECT_EQ(system_facts::diskTypeOfDevice(sysfs, 7, 7), "HDD");  // unknown device

  EXPECT_FALSE(system_facts::isEncryptedDevice(sysfs, 259, 2));
  EXPECT_FALSE(system_facts::isEncryptedDevice(sysfs, 8, 0));
  EXPECT_TRUE(system_facts::isEncryptedDevice(sysfs, 254, 0));
  EXPECT_TRUE(system_facts::isEncryptedDevice(sysfs, 254, 1));
  std::filesystem::remove_all(sysfs);
}

TEST(SystemUtilitiesTest, ReadsThisMachine) {
  EXPECT_GT(SystemUtilities::diskSpace(), 0);
  EXPECT_GT(SystemUtilities::processResidentMemory(), 0);
  EXPECT_GT(SystemUtilities::freeMemoryMB(), 0);
  auto kind = SystemUtilities::diskType();
  EXPECT_TRUE(kind == "SSD" || kind == "HDD") << kind;
  EXPECT_FALSE(SystemUtilities::computerName().empty());
  auto usage = SystemUtilities::diskUsage("/");
  EXPECT_TRUE(usage.known);
  EXPECT_NE(usage.total, "Unknown");
  EXPECT_FALSE(SystemUtilities::diskUsage("/no/such/volume").known);
  EXPECT_EQ(SystemUtilities::diskUsage("/no/such/volume").total, "Unknown");
  auto cpu = SystemUtilities::processCPUUsage();
  EXPECT_GE(cpu, 0);
  EXPECT_LE(cpu, 100);
  auto load = SystemUtilities::cpuUsage();
  EXPECT_GE(load, 0);
  EXPECT_LE(load, 100);
}

TEST(SystemUtilitiesTest, SysctlReadsOnlyKernelParameters) {
  EXPECT_EQ(SystemUtilities::sysctlString("kernel.ostype"), "Linux");
  EXPECT_EQ(SystemUtilities::sysctlString("no.such.parameter"), std::nullopt);
  for (const char* name : {"", "..", "kernel/../../etc/passwd", ".kernel", "kernel..ostype", "kernel ostype"})
    EXPECT_EQ(SystemUtilities::sysctlString(name), std::nullopt) << name;
}

TEST(BuildInfoTest, VersionNumbersFromVersionTexts) {
  struct Case {
    std::optional<std::string> shortVersion;
    std::optional<int> major;
    std::optional<int> minor;
  };
  const Case versions[] = {
      {"3.12.7", 3, 12},
      {"3", 3, std::nullopt},
      {"abc", std::nullopt, std::nullopt},
      {"3.x", 3, std::nullopt},
      {std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : versions) {
    BuildInfo info{c.shortVersion, std::nullopt, {}, {}};
    EXPECT_EQ(info.majorVersion(), c.major) << c.shortVersion.value_or("(none)");
    EXPECT_EQ(info.minorVersion(), c.minor) << c.shortVersion.value_or("(none)");
  }
  struct Build {
    const char* text;
    std::optional<int> number;
  };
  const Build builds[] = {
      {"250", 250},       {"12a", std::nullopt},        {"+7", 7}, {"-3", -3}, {"+-1", std::nullopt},
      {"", std::nullopt}, {"99999999999", std::nullopt}};
  for (const auto& c : builds)
    EXPECT_EQ((BuildInfo{std::nullopt, c.text, {}, {}}.buildNumber()), c.number) << c.text;

  EXPECT_EQ(BuildInfo::main().majorVersion().has_value(), true);
}

TEST(DisplayIdentifierTest, JoinsEdidNumbersInDecimal) {
  EXPECT_EQ(displayIdentifierString(16, 7, 0), "16-7-0");
  EXPECT_EQ(displayIdentifierString(4268, 41240, 4294967295u), "4268-41240-4294967295");
}

}  // namespace
}  // namespace orvanta
